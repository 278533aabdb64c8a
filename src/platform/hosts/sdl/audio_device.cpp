// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/audio_device.hpp"

#include "platform/hosts/sdl/sdl_audio.hpp"

namespace platform::hosts::sdl {

namespace {

// The device, then SDL's audio subsystem (counted by SDL, so a window's own use stays).
class AudioOnly final : public AudioStream {
 public:
  explicit AudioOnly(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {}
  ~AudioOnly() override {
    // Closing the device needs the subsystem still running, and a member would otherwise be
    // destroyed only after this body, so it is reset by hand first.
    device_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioOnly(const AudioOnly&) = delete;
  AudioOnly& operator=(const AudioOnly&) = delete;

 private:
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace

std::unique_ptr<AudioStream> OpenAudioDevice(const AudioFormat& format, AudioSource& source,
                                             MixSink* played) {
  HushAudioLibraries();
  // Counted once here: AudioDevice::Open then finds audio started and adds no count of its own, so
  // a single quit balances it.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  std::unique_ptr<AudioDevice> device = AudioDevice::Open(format, source, played);
  if (!device) {
    // No AudioOnly exists yet to give the count back.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<AudioOnly>(std::move(device));
}

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/audio/sdl_speaker.hpp"

#include <SDL.h>

#if SL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <cstdint>
#include <span>
#include <string>

namespace platform::hosts::audio {

namespace {

#if SL_HAVE_ALSA
// ALSA prints several lines of its own when there is no sound card; the run says it once.
extern "C" void HushAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// The run hands over each retrace's mix as it is made, on the virtual clock paced to the wall
// clock; the device plays it from SDL's queue. Playing starts once this much is queued, so that
// the jitter of the pacing never runs the queue dry.
constexpr int kLeadMs = 60;
// More than this queued means the device fell behind (or the run ran ahead): start again from
// the newest, so the music never lags the picture by more.
constexpr int kLongestQueueMs = 300;
constexpr Uint32 kLongestDrainMs = 400;

class SdlSpeaker final : public Speaker {
 public:
  SdlSpeaker(SDL_AudioDeviceID device, const AudioFormat& format)
      : device_(device), bytes_per_ms_(format.rate_hz * format.channels * 2 / 1000) {}
  ~SdlSpeaker() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // counted by SDL, so a window's own use stays
  }
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  bool Play(std::span<const std::int16_t> interleaved) override {
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return false;
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > static_cast<Uint32>(kLongestQueueMs * bytes_per_ms_)) {
      SDL_ClearQueuedAudio(device_);
      SDL_PauseAudioDevice(device_, 1);
      playing_ = false;
    }
    if (SDL_QueueAudio(device_, interleaved.data(), static_cast<Uint32>(interleaved.size_bytes())) != 0) return false;
    if (!playing_ && SDL_GetQueuedAudioSize(device_) >= static_cast<Uint32>(kLeadMs * bytes_per_ms_)) {
      SDL_PauseAudioDevice(device_, 0);
      playing_ = true;
    }
    return true;
  }

  // The last of the music (a stop's fade) is heard before the device closes.
  void Drain() override {
    SDL_PauseAudioDevice(device_, 0);
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetQueuedAudioSize(device_) > 0 && SDL_GetTicks() - start < kLongestDrainMs) SDL_Delay(2);
  }

 private:
  SDL_AudioDeviceID device_;
  int bytes_per_ms_;
  bool playing_ = false;
};

}  // namespace

Result<std::unique_ptr<Speaker>> OpenSdlSpeaker(const AudioFormat& format) {
#if SL_HAVE_ALSA
  snd_lib_error_set_handler(&HushAlsa);
#endif
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Failure{std::string("SDL audio: ") + SDL_GetError()};
  SDL_AudioSpec wanted{};
  wanted.freq = format.rate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(format.channels);
  wanted.samples = 1024;  // about 23 ms at 44.1 kHz: short enough that a stop is heard at once
  // No callback: the device plays from SDL's queue. No allowed changes: SDL converts our
  // format to the device's.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Failure{reason.empty() ? "no audio device opens" : reason};
  }
  return std::unique_ptr<Speaker>(std::make_unique<SdlSpeaker>(device, format));
}

}  // namespace platform::hosts::audio

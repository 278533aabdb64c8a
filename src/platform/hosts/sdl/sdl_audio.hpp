// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The default audio device, fed by a source from SDL's audio thread; SDL converts the rate and
// channels to what the device takes.
#include <memory>

#include "platform/audio.hpp"
#include "platform/hosts/mix_sink.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

// Keeps the audio libraries SDL loads from printing on standard error (ALSA's lines when there
// is no card): the hosts say it once themselves. Before SDL's audio starts.
void HushAudioLibraries();

class AudioDevice final : public AudioStream {
 public:
  // nullptr when the device cannot be opened. `played` (may be null) gets what the device is fed.
  static std::unique_ptr<AudioDevice> Open(const AudioFormat& format, AudioSource& source,
                                           MixSink* played);
  AudioDevice(AudioSource& source, MixSink* played) : source_(source), played_(played) {}
  ~AudioDevice() override;  // closes the device, waiting for a callback in progress
  void Drain() override;     // lets the device play the source's fade, waiting at most 100 ms
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

 private:
  static void SDLCALL Feed(void* self, Uint8* stream, int length_bytes);

  AudioSource& source_;
  MixSink* played_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace platform::hosts::sdl

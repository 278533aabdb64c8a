// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/sdl_audio.hpp"

#if SL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <cstdint>
#include <span>

namespace platform::hosts::sdl {

#if SL_HAVE_ALSA
namespace {
// ALSA prints several lines of its own when there is no sound card; the program says it once.
extern "C" void HushAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace
#endif

void HushAudioLibraries() {
#if SL_HAVE_ALSA
  snd_lib_error_set_handler(&HushAlsa);
#endif
}

std::unique_ptr<AudioDevice> AudioDevice::Open(const AudioFormat& format, AudioSource& source,
                                               MixSink* played) {
  HushAudioLibraries();
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto device = std::make_unique<AudioDevice>(source, played);
  SDL_AudioSpec wanted{};
  wanted.freq = format.rate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(format.channels);
  wanted.samples = 1024;  // about 23 ms at 44.1 kHz: short enough that a stop is heard at once
  wanted.callback = &AudioDevice::Feed;
  wanted.userdata = device.get();
  // No allowed changes: SDL converts our format to the device's.
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device->device_ == 0) return nullptr;
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

void AudioDevice::Drain() {
  constexpr Uint32 kLongestDrainMs = 100;
  const Uint32 start = SDL_GetTicks();
  while (device_ != 0 && source_.OwedFrames() > 0 && SDL_GetTicks() - start < kLongestDrainMs)
    SDL_Delay(1);
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SDLCALL AudioDevice::Feed(void* self, Uint8* stream, int length_bytes) {
  auto& device = *static_cast<AudioDevice*>(self);
  const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length_bytes) / 2);
  device.source_.Render(samples);
  if (device.played_) device.played_->Write(samples);
}

}  // namespace platform::hosts::sdl

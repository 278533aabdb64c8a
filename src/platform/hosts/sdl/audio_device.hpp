// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The default audio device for a host that shows the PC without SDL (the terminal): SDL's audio
// alone, started for the stream and shut down when it goes. No SDL in this header.
#include <memory>

#include "platform/audio.hpp"
#include "platform/capture/wav_writer.hpp"

namespace platform::hosts::sdl {

// nullptr when SDL's audio cannot start or no device opens.
std::unique_ptr<AudioStream> OpenAudioDevice(const AudioFormat& format, AudioSource& source,
                                             capture::WavWriter* wav);

}  // namespace platform::hosts::sdl

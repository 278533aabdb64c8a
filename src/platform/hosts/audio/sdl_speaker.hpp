// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The default audio device as a face's speaker, for the window and the terminal. No SDL in
// this header.
#include <memory>

#include "platform/audio.hpp"
#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"

namespace platform::hosts::audio {

// A failure, with SDL's reason, when SDL's audio cannot start or no device opens.
Result<std::unique_ptr<Speaker>> OpenSdlSpeaker(const AudioFormat& format);

}  // namespace platform::hosts::audio

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which pictures the terminal takes: sixel or kitty images where it has them, half blocks
// elsewhere.
#include "platform/failure.hpp"

namespace platform::hosts::terminal {

enum class PictureMode { HalfBlocks, Sixel, Kitty };

// What the terminal named by the environment can show, from libchafa's terminal database.
// libchafa comes with a module of the program's own, loaded only by the terminal: a failure
// says the module could not be loaded.
Result<PictureMode> DetectPictureMode();

// The module's one entry: the PictureMode for the environment `environment`, as a number.
inline constexpr const char* kPicturesModule = "terminal-pictures.so";
inline constexpr const char* kDetectPictureMode = "sl_detect_picture_mode";
using DetectPictureModeFunction = int(char** environment);

}  // namespace platform::hosts::terminal

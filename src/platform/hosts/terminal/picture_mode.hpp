// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which pictures the terminal takes: sixel or kitty images where it has them, half blocks
// elsewhere.
namespace platform::hosts::terminal {

enum class PictureMode { HalfBlocks, Sixel, Kitty };

// What the terminal named by the environment can show, from libchafa's terminal database.
PictureMode DetectPictureMode();

}  // namespace platform::hosts::terminal

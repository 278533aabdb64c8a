// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics screen as a kitty image: the screen's own 320x200 pixels as an indexed PNG that
// the terminal scales to the picture's cells, sent under one image id so each picture replaces
// the last. Made here because libchafa sends raw RGBA pixels (some 250 KB a frame once in base64)
// as a new image every time; a PNG of the lagoon is some 3 KB.
#include <string>

#include "platform/failure.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts::terminal {

// The sequence that shows the screen over `rect`'s cells in place of the image before it,
// cursor movement included; the terminal answers nothing and leaves the cursor where it is.
Result<std::string> KittyImage(const vga::GraphicsMemory& pixels, const vga::Dac& dac,
                               const CellRect& rect);

// The sequence that takes the image off the terminal and frees it.
std::string KittyRemoval();

}  // namespace platform::hosts::terminal

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics screen as a sixel image whose colour registers are the DAC's own: register n is
// DAC colour n, so the picture needs no quantising or dithering, and a band of six rows names
// only the colours it holds. Written here because libchafa takes RGB pixels only: it would
// re-quantise 256 known colours on every frame, at some 150 KB and most of a core a frame.
#include <string>

#include "platform/vga/vga.hpp"

namespace platform::hosts::terminal {

// The screen scaled to `width` x `height` pixels, each showing its nearest screen pixel.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// A box within that picture, in its pixels.
struct PixelBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// The sixel image (DCS to ST) of `box` of the screen scaled to `picture`; every pixel of the
// box is drawn, none outside it.
std::string SixelImage(const vga::GraphicsMemory& pixels, const vga::Dac& dac,
                       const PictureSize& picture, const PixelBox& box);

}  // namespace platform::hosts::terminal

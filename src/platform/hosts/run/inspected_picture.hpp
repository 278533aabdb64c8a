// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The screen with the inspector over it, for the captures of --inspect: the picture the window
// shows (ScreenImage, stamped the same way), in the forms the PNG and video writers take.

#include "platform/hosts/face.hpp"
#include "platform/hosts/screen_image.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts {

class InspectedPicture {
 public:
  // The screen of `vga` with `inspection` stamped over it.
  const XrgbImage& Make(const vga::Vga& vga, const Inspection& inspection);
  // As 8-bit RGB, for a PNG.
  void ToRgb(const vga::Vga& vga, const Inspection& inspection, vga::RgbFrame& out);
  // As colour numbers, for the video writers. Every colour of the picture is a DAC colour or
  // one of the inspector's two, so 256 numbers hold them all unless the DAC holds 255 or 256
  // different colours besides those two; the rare colour past the 256th then takes the
  // nearest number's.
  void ToIndexed(const vga::Vga& vga, const Inspection& inspection, vga::IndexedFrame& out);

 private:
  ScreenImage screen_;   // kept up to date, never stamped
  ScreenImage stamped_;  // a copy with the inspector
};

}  // namespace platform::hosts

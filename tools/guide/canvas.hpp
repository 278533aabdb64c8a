// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An RGB picture for the guide, with the VGA 8x8 font for its labels, saved through the
// program's own PNG writer.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vga/render.hpp"
#include "platform/vga/vga.hpp"

namespace guide {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

Colour FromDac(const platform::vga::Rgb6& entry);

class Canvas {
 public:
  Canvas(int width, int height, Colour background = {});
  int width() const { return frame_.width; }
  int height() const { return frame_.height; }
  void Fill(int x, int y, int w, int h, Colour colour);  // clipped to the picture
  void Text(int x, int y, std::string_view text, Colour colour);  // 8x8 cells, CP437 bytes
  // The graphics screen's rows [y0, y1) as the DAC shows them, `scale` pixels a pixel.
  void Screen(int x, int y, const platform::vga::GraphicsMemory& pixels, const platform::vga::Dac& dac,
              int y0 = 0, int y1 = platform::vga::kGraphicsHeight, int scale = 1);
  void Save(const std::string& path) const;  // throws std::runtime_error when it cannot

 private:
  platform::vga::RgbFrame frame_;
};

}  // namespace guide

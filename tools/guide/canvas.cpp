// SPDX-License-Identifier: GPL-2.0-or-later
#include "canvas.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "platform/capture/png_writer.hpp"
#include "platform/vga/fonts.hpp"

namespace guide {

namespace vga = platform::vga;

// Paints into an RGB buffer of three bytes a pixel, row after row. Text and Screen both draw
// through Fill, one small rectangle for each pixel, so its clipping covers them too and nothing
// can land outside the buffer. Save turns the PNG writer's failure result into an exception.
Colour FromDac(const vga::Rgb6& entry) {
  return {vga::Expand6To8(entry.r), vga::Expand6To8(entry.g), vga::Expand6To8(entry.b)};
}

Canvas::Canvas(int width, int height, Colour background) {
  frame_.width = width;
  frame_.height = height;
  // The buffer must have its full size before Fill writes the background into it.
  frame_.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  Fill(0, 0, width, height, background);
}

void Canvas::Fill(int x, int y, int w, int h, Colour colour) {
  // A rectangle partly outside shrinks to what is visible: x = -3 with w = 10 fills columns 0 to
  // 6. One wholly outside leaves the loops empty.
  const int x0 = std::max(x, 0), x1 = std::min(x + w, frame_.width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, frame_.height);
  for (int row = y0; row < y1; ++row) {
    for (int column = x0; column < x1; ++column) {
      const std::size_t at = (static_cast<std::size_t>(row) * frame_.width + column) * 3;
      frame_.rgb[at] = colour.r;
      frame_.rgb[at + 1] = colour.g;
      frame_.rgb[at + 2] = colour.b;
    }
  }
}

void Canvas::Text(int x, int y, std::string_view text, Colour colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = vga::fonts::Glyph8x8(static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        // The highest bit is the leftmost pixel. Clear bits draw nothing, so the background shows
        // through.
        if (glyph[row] & (0x80 >> bit)) Fill(x + static_cast<int>(i) * 8 + bit, y + row, 1, 1, colour);
      }
    }
  }
}

void Canvas::Screen(int x, int y, const vga::GraphicsMemory& pixels, const vga::Dac& dac, int y0, int y1,
                    int scale) {
  for (int row = y0; row < y1; ++row) {
    for (int column = 0; column < vga::kGraphicsWidth; ++column) {
      const std::uint8_t index = pixels[static_cast<std::size_t>(row) * vga::kGraphicsWidth + column];
      // Row y0 lands at y, so a cut-out starts at the top of its place. At scale 2, column 10
      // begins 20 pixels right of x.
      Fill(x + column * scale, y + (row - y0) * scale, scale, scale, FromDac(dac[index]));
    }
  }
}

void Canvas::Save(const std::string& path) const {
  const platform::Result<void> written = platform::capture::WriteRgbPng(path, frame_);
  if (!written) throw std::runtime_error(path + ": " + written.failure().reason);
}

}  // namespace guide

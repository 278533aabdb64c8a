// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/render.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/vga/fonts.hpp"

namespace platform::vga {

namespace {

using Rgb8 = std::array<std::uint8_t, 3>;

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextWidth = kTextColumns * kCellWidth;   // 720
constexpr int kTextHeight = kTextRows * kCellHeight;    // 400

Rgb8 Expand(const Rgb6& c) { return {Expand6To8(c.r), Expand6To8(c.g), Expand6To8(c.b)}; }

// Resizing to the same or a smaller size keeps the capacity, so after the first text frame
// neither mode allocates again.
void Size(RgbFrame& frame, int width, int height) {
  frame.width = width;
  frame.height = height;
  frame.rgb.resize(static_cast<std::size_t>(width) * height * 3);
}

void RenderGraphics(const Vga& vga, RgbFrame& frame) {
  Size(frame, kGraphicsWidth, kGraphicsHeight);
  std::array<Rgb8, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Expand(vga.dac()[i]);
  std::uint8_t* out = frame.rgb.data();
  for (const std::uint8_t index : vga.pixels()) out = std::copy_n(colours[index].data(), 3, out);
}

// The ninth column of the line-drawing block repeats the eighth so that horizontal lines join.
constexpr bool RepeatsEighthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

void RenderText(const Vga& vga, RgbFrame& frame) {
  Size(frame, kTextWidth, kTextHeight);
  std::array<Rgb8, 16> colours;
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = Expand(vga.dac()[kTextAttributeMap[i]]);
  const std::size_t stride = static_cast<std::size_t>(kTextWidth) * 3;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = vga.cell(row, column);
      const Rgb8& fg = colours[cell.attribute & 0x0F];
      const Rgb8& bg = colours[(cell.attribute >> 4) & 0x07];  // bit 7 is blink, not shown
      const auto glyph = fonts::Glyph8x16(cell.code);
      const bool repeat = RepeatsEighthColumn(cell.code);
      std::uint8_t* cell_origin = frame.rgb.data() +
                                  static_cast<std::size_t>(row) * kCellHeight * stride +
                                  static_cast<std::size_t>(column) * kCellWidth * 3;
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = glyph[y];
        std::uint8_t* out = cell_origin + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < 8; ++x) out = std::copy_n(((bits >> (7 - x)) & 1 ? fg : bg).data(), 3, out);
        std::copy_n((repeat && (bits & 1) ? fg : bg).data(), 3, out);
      }
    }
  }
}

}  // namespace

void Render(const Vga& vga, RgbFrame& frame) {
  if (vga.mode() == VideoMode::Graphics)
    RenderGraphics(vga, frame);
  else
    RenderText(vga, frame);
}

}  // namespace platform::vga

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

// Full scale stays full scale: 63 becomes 252 | 3 = 255, and 42 becomes 168 | 2 = 170.
Rgb8 Expand(const Rgb6& c) { return {Expand6To8(c.r), Expand6To8(c.g), Expand6To8(c.b)}; }

// Resizing to the same or a smaller size keeps the capacity, so after the first text frame
// neither mode allocates again.
void Size(RgbFrame& frame, int width, int height) {
  frame.width = width;
  frame.height = height;
  // Old bytes are not cleared here, so both renderers must write every pixel of the frame.
  frame.rgb.resize(static_cast<std::size_t>(width) * height * 3);
}

void RenderGraphics(const Vga& vga, RgbFrame& frame) {
  Size(frame, kGraphicsWidth, kGraphicsHeight);
  std::array<Rgb8, 256> colours;
  // All 256 registers are converted up front, so that the loop over 64000 pixels only looks up and
  // copies.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Expand(vga.dac()[i]);
  std::uint8_t* out = frame.rgb.data();
  // copy_n returns the place after the last byte written, which moves `out` on by three per pixel.
  // `vga` is const, so this pixels() is the overload that leaves the row marks alone.
  for (const std::uint8_t index : vga.pixels()) out = std::copy_n(colours[index].data(), 3, out);
}

// The ninth column of the line-drawing block repeats the eighth so that horizontal lines join.
constexpr bool RepeatsEighthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// Each pixel of the text screen as its colour number, handed to put(pixel's index, number):
// the attribute's low nibble for the glyph, bits 4-6 for the ground (bit 7 is blink, not shown).
template <typename Put>
void DrawText(const Vga& vga, Put put) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = vga.cell(row, column);
      const auto fg = static_cast<std::uint8_t>(cell.attribute & 0x0F);
      const auto bg = static_cast<std::uint8_t>((cell.attribute >> 4) & 0x07);
      const auto glyph = fonts::Glyph8x16(cell.code);
      const bool repeat = RepeatsEighthColumn(cell.code);
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = glyph[y];
        // Index of the cell's leftmost pixel on this line: row 1, column 2, y 3 gives (16 + 3) *
        // 720 + 18 = 13698.
        const std::size_t at = static_cast<std::size_t>(row * kCellHeight + y) * kTextWidth +
                               static_cast<std::size_t>(column) * kCellWidth;
        for (int x = 0; x < 8; ++x) put(at + static_cast<std::size_t>(x), (bits >> (7 - x)) & 1 ? fg : bg);
        // Bit 0 is the glyph's eighth column. For codes outside the block the ninth takes the
        // ground colour, so it is still written and no stale pixel remains.
        put(at + 8, repeat && (bits & 1) ? fg : bg);
      }
    }
  }
}

std::array<Rgb8, 16> TextColours(const Vga& vga) {
  std::array<Rgb8, 16> colours;
  // A text colour reaches the DAC through the attribute map: colour 6 shows register 20 and colour
  // 8 register 56, so a program that changes register 6 does not alter text colour 6.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Expand(vga.dac()[kTextAttributeMap[i]]);
  return colours;
}

void RenderText(const Vga& vga, RgbFrame& frame) {
  Size(frame, kTextWidth, kTextHeight);
  const std::array<Rgb8, 16> colours = TextColours(vga);
  std::uint8_t* const rgb = frame.rgb.data();
  // `at` counts pixels, hence the factor 3 for bytes. DrawText hands over numbers 0..15 only,
  // which keeps the lookup inside the 16 colours.
  DrawText(vga, [&](std::size_t at, std::uint8_t number) { std::copy_n(colours[number].data(), 3, rgb + 3 * at); });
}

}  // namespace

void Render(const Vga& vga, RgbFrame& frame) {
  if (vga.mode() == VideoMode::Graphics)
    RenderGraphics(vga, frame);
  else
    RenderText(vga, frame);
}

void RenderIndexed(const Vga& vga, IndexedFrame& frame) {
  const bool graphics = vga.mode() == VideoMode::Graphics;
  frame.width = graphics ? kGraphicsWidth : kTextWidth;
  frame.height = graphics ? kGraphicsHeight : kTextHeight;
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  if (graphics) {
    for (std::size_t i = 0; i < frame.colours.size(); ++i) frame.colours[i] = Expand(vga.dac()[i]);
    // The graphics bytes already are DAC register numbers, so they are copied unchanged, and the
    // resize above has made room for all of them.
    std::copy(vga.pixels().begin(), vga.pixels().end(), frame.pixels.begin());
    return;
  }
  const std::array<Rgb8, 16> colours = TextColours(vga);
  std::copy(colours.begin(), colours.end(), frame.colours.begin());
  // The frame is reused, so entries 16..255 could still hold colours from an earlier graphics
  // frame.
  std::fill(frame.colours.begin() + colours.size(), frame.colours.end(), Rgb8{});
  std::uint8_t* const pixels = frame.pixels.data();
  DrawText(vga, [&](std::size_t at, std::uint8_t number) { pixels[at] = number; });
}

}  // namespace platform::vga

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the monitor shows: the adapter's memory turned into 8-bit RGB.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga/vga.hpp"

namespace platform::vga {

struct RgbFrame {
  int width = 0;   // 320 in graphics mode, 720 in text mode
  int height = 0;  // 200 or 400
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

// The same picture as colour numbers and the colours they stand for: a third of the bytes in
// graphics mode, and each colour converted once per frame rather than once per pixel.
struct IndexedFrame {
  int width = 0;   // as RgbFrame
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height colour numbers
  std::array<std::array<std::uint8_t, 3>, 256> colours{};  // 8-bit RGB of each number
};

// A 6-bit DAC component on an 8-bit scale.
constexpr std::uint8_t Expand6To8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// Renders into `frame`, reusing its storage. Text mode uses 9x16 cells: the ninth column repeats
// the eighth for codes 0xC0..0xDF and is blank otherwise.
void Render(const Vga& vga, RgbFrame& frame);
// The same through the colour numbers: the DAC registers in graphics mode, the attribute's
// nibbles (0..15) in text mode.
void RenderIndexed(const Vga& vga, IndexedFrame& frame);

}  // namespace platform::vga

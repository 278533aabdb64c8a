// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the monitor shows: the adapter's memory turned into 8-bit RGB.
#include <cstdint>
#include <vector>

#include "platform/vga/vga.hpp"

namespace platform::vga {

struct RgbFrame {
  int width = 0;   // 320 in graphics mode, 720 in text mode
  int height = 0;  // 200 or 400
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

// A 6-bit DAC component on an 8-bit scale.
constexpr std::uint8_t Expand6To8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// Renders into `frame`, reusing its storage. Text mode uses 9x16 cells: the ninth column repeats
// the eighth for codes 0xC0..0xDF and is blank otherwise.
void Render(const Vga& vga, RgbFrame& frame);

}  // namespace platform::vga

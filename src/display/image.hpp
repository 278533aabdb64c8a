// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A screen rectangle copied by CaptureBlock and drawn by DrawBlock.
#include <cstdint>
#include <vector>

namespace display {

enum class BlockAction { Replace, Xor };

struct Image {
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::vector<std::uint8_t> indices;  // row by row from the top
  std::uint8_t at(int column, int row) const { return indices[row * width + column]; }
};

}  // namespace display

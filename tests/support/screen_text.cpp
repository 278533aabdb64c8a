// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/screen_text.hpp"

namespace testing_support {

// Rows count from 1, while vga.cell counts from 0. Character code 0 counts as blank at the end of
// the row just like a space, so an untouched row reads as an empty string.
std::string TextRow(const platform::vga::Vga& vga, int row) {
  std::string text;
  for (int column = 0; column < platform::vga::kTextColumns; ++column)
    text.push_back(static_cast<char>(vga.cell(row - 1, column).code));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Both numbers count from 1: row 1, column 1 reads cell (0, 0).
std::uint8_t Attribute(const platform::vga::Vga& vga, int row, int column) {
  return vga.cell(row - 1, column - 1).attribute;
}

std::uint8_t Character(const platform::vga::Vga& vga, int row, int column) {
  return vga.cell(row - 1, column - 1).code;
}

}  // namespace testing_support

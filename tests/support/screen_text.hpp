// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading the text screen in tests, by 1-based row and column like the demo.
#include <cstdint>
#include <string>

#include "platform/vga/vga.hpp"

namespace testing_support {

// The characters of a text row as code page 437 bytes, trailing blanks removed.
std::string TextRow(const platform::vga::Vga& vga, int row);
std::uint8_t Attribute(const platform::vga::Vga& vga, int row, int column);
std::uint8_t Character(const platform::vga::Vga& vga, int row, int column);

}  // namespace testing_support

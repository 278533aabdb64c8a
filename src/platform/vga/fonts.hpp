// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The IBM VGA character shapes in code page 437 order, embedded at build time from Debian's
// console-data fonts. One byte per glyph row, bit 7 the leftmost pixel.
#include <array>
#include <cstdint>
#include <span>

namespace platform::vga::fonts {

extern const std::array<std::uint8_t, 256 * 8> kFont8x8;    // graphics-mode text
extern const std::array<std::uint8_t, 256 * 16> kFont8x16;  // text mode

inline std::span<const std::uint8_t, 8> Glyph8x8(std::uint8_t code) {
  return std::span<const std::uint8_t, 8>(kFont8x8.data() + code * 8, 8);
}
inline std::span<const std::uint8_t, 16> Glyph8x16(std::uint8_t code) {
  return std::span<const std::uint8_t, 16>(kFont8x16.data() + code * 16, 16);
}

}  // namespace platform::vga::fonts

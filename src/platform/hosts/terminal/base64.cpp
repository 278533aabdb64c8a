// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/base64.hpp"

#include <cstddef>
#include <string_view>

namespace platform::hosts::terminal {

std::string Base64(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[at]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) | bytes[at + 2];
    // Six bits at a time from the top: 77, 97, 110 come out as "TWFu".
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(group >> shift) & 63];
  }
  if (const std::size_t left = bytes.size() - at; left > 0) {
    // One or two bytes are left, and the missing ones count as zero bits. A lone 0xFF gives the
    // digits 63 and 48, then two pads: "/w==".
    const std::uint32_t group = (std::uint32_t{bytes[at]} << 16) | (left == 2 ? std::uint32_t{bytes[at + 1]} << 8 : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left == 2 ? kDigits[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace platform::hosts::terminal

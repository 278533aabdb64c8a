// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/text_keys.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/vga/cp437.hpp"

namespace platform::hosts {

namespace {

// The next code point of `text` from `at`, moving `at` past it; nullopt for a broken sequence
// (its first byte is skipped).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return std::nullopt;
    const auto next = static_cast<std::uint8_t>(text[at]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
    ++at;
  }
  return c;
}

std::optional<std::uint8_t> Cp437CodeOf(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  // Above ASCII: the inverse of the display's table. Codes below 32 stay control codes.
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (vga::Cp437ToUnicode(static_cast<std::uint8_t>(code)) == c) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<Key> KeysForText(std::string_view utf8) {
  std::vector<Key> keys;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<char32_t> c = NextCodePoint(utf8, at);
    if (!c) continue;
    if (const std::optional<std::uint8_t> code = Cp437CodeOf(*c)) keys.push_back({*code, 0});
  }
  return keys;
}

}  // namespace platform::hosts

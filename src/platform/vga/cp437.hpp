// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Code page 437 to Unicode, for text dumps and terminal output.
#include <cstdint>
#include <string>

namespace platform::vga {

// The character for code `code`; code 0 becomes a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform::vga

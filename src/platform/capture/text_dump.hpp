// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text screen as text: for --text-dump files and for the terminal at exit.
#include <string>

#include "platform/vga/vga.hpp"

namespace platform::capture {

// 25 lines of 80 UTF-8 characters (code page 437 mapped, code 0 as a blank), an empty line, then
// 25 lines of 80 attributes as two upper-case hex digits each (background * 16 + foreground),
// every line ending in "\n".
std::string TextDump(const vga::Vga& vga);

// The 25 rows with trailing blanks and trailing empty rows removed; with `ansi`, coloured with
// 16-colour ANSI escape sequences, reset at the end of each line, and a blank whose background
// is not black counts as shown.
std::string TerminalText(const vga::Vga& vga, bool ansi);

}  // namespace platform::capture

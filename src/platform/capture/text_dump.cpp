// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/text_dump.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/vga/cp437.hpp"

namespace platform::capture {

namespace {

using vga::kTextColumns;
using vga::kTextRows;

// Turns the text screen into strings in two ways. The dump walks the whole grid twice, characters
// first and attributes second, and leaves nothing out. The terminal form measures each row from
// the right, drops the empty rows at the bottom, and writes a colour sequence only where the
// attribute changes. Both map characters through code page 437 to UTF-8 and only read the screen.
bool IsBlank(std::uint8_t code) { return code == ' ' || code == 0; }

// IBM colour bits are blue=1, green=2, red=4; ANSI numbers them red=1, green=2, blue=4.
int AnsiColour(int ibm) { return ((ibm & 1) << 2) | (ibm & 2) | ((ibm >> 2) & 1); }

// The leading 0 resets what came before, so each sequence stands alone. Attribute 0x1E gives
// "0;93;44": foreground 14 is bright, its low bits 6 become 3, and 90 + 3 = 93; background 1
// becomes 4, and 40 + 4 = 44. The attribute's top bit is ignored.
void AppendSgr(std::string& out, std::uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  const int fg_code = (fg & 8 ? 90 : 30) + AnsiColour(fg & 7);
  const int bg_code = 40 + AnsiColour(bg);
  out += "\x1b[0;" + std::to_string(fg_code) + ';' + std::to_string(bg_code) + 'm';
}

// Columns of `row` worth printing: trailing blanks go, except, in colour, blanks whose
// background shows.
int VisibleWidth(const vga::Vga& screen, int row, bool ansi) {
  int width = kTextColumns;
  while (width > 0) {
    const vga::TextCell& cell = screen.cell(row, width - 1);
    if (!IsBlank(cell.code) || (ansi && (cell.attribute & 0x70) != 0)) break;
    --width;
  }
  return width;
}

}  // namespace

// Blanks are kept, so the n-th character of a line belongs to the n-th pair of hex digits in the
// second block. Count characters, not bytes, as UTF-8 may take several bytes for one.
std::string TextDump(const vga::Vga& screen) {
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string out;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column)
      vga::AppendUtf8(out, vga::Cp437ToUnicode(screen.cell(row, column).code));
    out += '\n';
  }
  out += '\n';
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t attribute = screen.cell(row, column).attribute;
      out += kHex[attribute >> 4];
      out += kHex[attribute & 0x0F];
    }
    out += '\n';
  }
  return out;
}

std::string TerminalText(const vga::Vga& screen, bool ansi) {
  // Only rows at the bottom go; an empty row between two others stays as a bare line break. A
  // wholly blank screen gives an empty string.
  int rows = kTextRows;
  while (rows > 0 && VisibleWidth(screen, rows - 1, ansi) == 0) --rows;
  std::string out;
  for (int row = 0; row < rows; ++row) {
    const int width = VisibleWidth(screen, row, ansi);
    // Empty at the start of each row, and so unequal to any attribute: the first cell shown writes
    // its colours again after the previous line's reset.
    std::optional<std::uint8_t> current;
    for (int column = 0; column < width; ++column) {
      const vga::TextCell& cell = screen.cell(row, column);
      if (ansi && cell.attribute != current) {
        AppendSgr(out, cell.attribute);
        current = cell.attribute;
      }
      vga::AppendUtf8(out, vga::Cp437ToUnicode(cell.code));
    }
    // Reset before the line break, so a background colour never bleeds into the next line.
    if (ansi && current) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace platform::capture

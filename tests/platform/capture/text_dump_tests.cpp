// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/text_dump.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vga/cp437.hpp"

namespace {

using platform::capture::TerminalText;
using platform::capture::TextDump;
using platform::vga::AppendUtf8;
using platform::vga::Cp437ToUnicode;
using platform::vga::Vga;

// Code 0 gives a space, while the other codes below 0x20 give the pictures that the PC's character
// set has there, not control characters.
TEST(Cp437, SpotCodes) {
  struct Case {
    std::uint8_t code;
    char32_t expected;
  };
  for (const Case c : {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x03, U'♥'}, Case{0x1F, U'▼'},
                       Case{0x20, U' '}, Case{'A', U'A'}, Case{'~', U'~'}, Case{0x7F, U'⌂'},
                       Case{0x80, U'Ç'}, Case{0xB3, U'│'}, Case{0xC4, U'─'}, Case{0xC9, U'╔'},
                       Case{0xDB, U'█'}, Case{0xDC, U'▄'}, Case{0xDF, U'▀'}, Case{0xE1, U'ß'},
                       Case{0xFE, U'■'}, Case{0xFF, U'\u00A0'}})
    EXPECT_EQ(Cp437ToUnicode(c.code), c.expected) << "code " << int{c.code};
}

// Zero is left out because it gives the same space as 0x20. Code 0xFF passes since its no-break
// space is a different character.
TEST(Cp437, EveryCodeButZeroHasItsOwnCharacter) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(c).second) << "code " << code << " repeats an earlier character";
    // A character below 0x80 here would be an ASCII control code, which a terminal could act on
    // instead of showing.
    if (code < 0x20 || code == 0x7F) {
      EXPECT_GE(c, 0x80u) << "code " << code << " is a control character";
    }
  }
}

TEST(AppendUtf8, EncodesEachLength) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  for (const Case& c : {Case{U'A', "A"}, Case{U'é', "\xC3\xA9"}, Case{U'█', "\xE2\x96\x88"},
                        Case{U'\U0001F600', "\xF0\x9F\x98\x80"}}) {
    // Starting from a non-empty string shows that the bytes are added at the end and what was
    // there is kept.
    std::string out = "x";
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, "x" + c.bytes);
  }
}

// getline drops each newline, and one at the very end does not yield an extra empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts the bytes that are not UTF-8 continuation bytes, which have the form 10xxxxxx. The box
// corner E2 95 94 counts once, for its E2.
std::size_t CodePoints(const std::string& utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(TextDump, HasTwentyFiveCharacterLinesABlankAndTwentyFiveAttributeLines) {
  Vga vga;
  vga.cell(0, 0) = {0xC9, 0x1F};
  vga.cell(0, 1) = {0x00, 0x07};
  vga.cell(24, 79) = {'Z', 0x4E};
  const std::string dump = TextDump(vga);
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.back(), '\n');
  const std::vector<std::string> lines = Lines(dump);
  ASSERT_EQ(lines.size(), 51u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(CodePoints(lines[i]), 80u) << "line " << i;
  EXPECT_EQ(lines[25], "");
  for (int i = 26; i < 51; ++i) EXPECT_EQ(lines[i].size(), 160u) << "line " << i;

  EXPECT_EQ(lines[0].substr(0, 4), "╔ ");  // code 0 shows as a blank
  EXPECT_EQ(lines[24].back(), 'Z');
  EXPECT_EQ(lines[26].substr(0, 6), "1F0707");
  // Two hex digits a cell put column 78 at offset 156: its default 07 comes first, then the 4E set
  // in column 79.
  EXPECT_EQ(lines[50].substr(156), "074E");
}

TEST(TerminalText, PlainTextDropsTrailingBlanksAndEmptyRows) {
  Vga vga;
  const std::string hello = "Hello";
  for (int i = 0; i < 5; ++i) vga.cell(0, i).code = static_cast<std::uint8_t>(hello[i]);
  vga.cell(2, 3) = {0xDB, 0x1F};
  vga.cell(2, 4) = {0x00, 0x1F};
  // The empty row between the two texts stays as a blank line, and so do the three blanks before
  // the block. Rows after the last text go, as does the code 0 cell despite its colour.
  EXPECT_EQ(TerminalText(vga, false), "Hello\n\n   █\n");
  EXPECT_EQ(TerminalText(Vga{}, false), "");
  EXPECT_EQ(TerminalText(Vga{}, true), "");
}

// The low four bits pick the foreground, with 8 moving it from 30-37 to 90-97, and the next three
// pick the background. In 0x1E, 14 is bright red plus green, so 93, and 1 is blue, so 44. The top
// bit of 0x9A does not change its background, which is 44 as well.
TEST(TerminalText, AnsiColoursFollowTheAttribute) {
  struct Case {
    std::uint8_t attribute;
    std::string sgr;
  };
  // IBM colour bits (blue 1, green 2, red 4) become ANSI numbers (red 1, green 2, blue 4).
  for (const Case& c : {Case{0x07, "\x1b[0;37;40m"}, Case{0x1E, "\x1b[0;93;44m"},
                        Case{0x4F, "\x1b[0;97;41m"}, Case{0x0C, "\x1b[0;91;40m"},
                        Case{0x9A, "\x1b[0;92;44m"}, Case{0x30, "\x1b[0;30;46m"}}) {
    Vga vga;
    vga.cell(0, 0) = {'x', c.attribute};
    EXPECT_EQ(TerminalText(vga, true), c.sgr + "x\x1b[0m\n") << "attribute " << int{c.attribute};
  }
}

TEST(TerminalText, AnsiKeepsColouredBlanksAndChangesColourOnlyWhenItChanges) {
  Vga vga;
  vga.cell(0, 0) = {'a', 0x1F};
  vga.cell(0, 1) = {'b', 0x1F};
  vga.cell(0, 2) = {' ', 0x10};  // a blue blank still shows
  // The letters share one colour sequence, and the blank brings a new one. The default blanks
  // after it are still dropped, and the reset comes before the newline.
  EXPECT_EQ(TerminalText(vga, true), "\x1b[0;97;44mab\x1b[0;30;44m \x1b[0m\n");
  EXPECT_EQ(TerminalText(vga, false), "ab\n");
}

}  // namespace

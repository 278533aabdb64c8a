// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/typewriter.hpp"

#include <cstddef>
#include <string_view>

#include "scene/glyph_rows.hpp"

namespace scene {

namespace {

using display::Flag;

constexpr std::int16_t kTextRow = 1;
constexpr std::int16_t kTextColour = 15;
constexpr std::int16_t kEraseColour = 0;
constexpr std::int16_t kGlyphAdvance = 8;

// The first k characters of `line`, or all of it when it is shorter.
std::string_view Prefix(const std::string& line, std::int16_t k) {
  return std::string_view(line).substr(0, static_cast<std::size_t>(k));
}

// The k-th character (1-based), or '\0', which has no image, past the end.
char CharacterAt(const std::string& line, std::int16_t k) {
  if (k < 1 || static_cast<std::size_t>(k) > line.size()) return '\0';
  return line[static_cast<std::size_t>(k) - 1];
}

}  // namespace

void ReadMessageLines(display::Display& screen, TypewriterState& typewriter) {
  for (typewriter.CurrentLine = 1; typewriter.CurrentLine <= typewriter.LineCount;
       ++typewriter.CurrentLine)
    typewriter.MessageLines[static_cast<std::size_t>(typewriter.CurrentLine)] =
        screen.ReadDataItem();
  typewriter.CurrentLine = 1;
}

void TypewriterStep(display::Display& screen, TypewriterState& typewriter,
                    const display::GlyphFont& glyphs) {
  if (typewriter.TypingHalted == Flag::ok) return;
  const std::string& line =
      typewriter.MessageLines[static_cast<std::size_t>(typewriter.CurrentLine)];
  const std::size_t n = line.size();
  const std::int16_t k = typewriter.TypedLength;

  // The whole prefix again; only its new last character changes the screen.
  screen.MoveCursor(kTextRow, typewriter.TextColumn);
  screen.PrintText(Prefix(line, k), display::LineEnd::no);

  // The last character is printed but never reflected.
  if (n <= static_cast<std::size_t>(k)) {
    typewriter.TypingHalted = Flag::ok;
    typewriter.LineComplete = Flag::ok;
    return;
  }

  const char ch = CharacterAt(line, k);
  if (const display::Image* image = glyphs.Find(ch)) {
    screen.DrawBlock(typewriter.ReflectX, GlyphRowsOf(ch).draw_row, *image,
                     display::BlockAction::Xor);
    typewriter.ReflectX = static_cast<std::int16_t>(typewriter.ReflectX + kGlyphAdvance);
  }
  ++typewriter.TypedLength;
}

void EraseTypedLine(display::Display& screen, TypewriterState& typewriter,
                    const display::GlyphFont& glyphs) {
  const std::string& line =
      typewriter.MessageLines[static_cast<std::size_t>(typewriter.CurrentLine)];
  const std::size_t n = line.size();

  typewriter.ReflectX = 0;
  for (std::size_t pass = 1; pass <= n; ++pass) {
    const std::int16_t k = typewriter.TypedLength;
    screen.MoveCursor(kTextRow, typewriter.TextColumn);
    screen.SetColour(kEraseColour);
    screen.PrintText(Prefix(line, k), display::LineEnd::no);
    screen.SetColour(kTextColour);

    // Skips exactly the characters the typing skipped, so each block lands on its glyph.
    const char ch = CharacterAt(line, k);
    if (glyphs.Find(ch) != nullptr) {
      screen.DrawBlock(typewriter.ReflectX, GlyphRowsOf(ch).erase_row, glyphs.BlankGlyph,
                       display::BlockAction::Replace);
      typewriter.ReflectX = static_cast<std::int16_t>(typewriter.ReflectX + kGlyphAdvance);
    }
    ++typewriter.TypedLength;
  }
  typewriter.ReflectX = 0;
  typewriter.TypedLength = 1;
}

}  // namespace scene

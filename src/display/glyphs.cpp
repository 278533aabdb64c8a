// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/glyphs.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace display {

namespace {

// GlyphBox: the text cell at row 2, column 2 (x 8..15, y 8..15) with one pixel row above and below.
constexpr std::int16_t kBoxLeft = 8;
constexpr std::int16_t kBoxRight = 15;
constexpr std::int16_t kBoxTop = 7;
constexpr std::int16_t kBoxBottom = 16;
constexpr std::int16_t kCellTop = 8;
constexpr std::int16_t kGlyphColour = 45;
constexpr std::size_t kBlankIndex = 26;  // the space, right after the capitals

// Prints one character in the glyph cell, turns it and captures it from `top` down.
Image CaptureCharacter(Display& screen, char ch, std::int16_t top) {
  screen.MoveCursor(2, 2);
  screen.PrintText(std::string(1, ch), LineEnd::no);
  RotateGlyphBox(screen);
  return screen.CaptureBlock(kBoxLeft, top, kBoxRight, kBoxBottom);
}

}  // namespace

const Image* GlyphFont::Find(char ch) const {
  const std::size_t position = kGlyphSet.find(ch);
  if (position == std::string_view::npos) return nullptr;
  if (position == kBlankIndex) return &BlankGlyph;
  return &GlyphSprites[position];
}

// Rows 7..15 are read and written back in reverse scan order from (15, 16); the eight
// list entries past row 15 are 0 and fill row 7. Row 16 is never read: it is always 0 here.
void RotateGlyphBox(Display& screen) {
  std::array<std::int16_t, 81> L{};  // L[1..80]; entry 0 unused
  int n = 1;
  for (std::int16_t y = kBoxTop; y <= kBoxBottom - 1; ++y)
    for (std::int16_t x = kBoxLeft; x <= kBoxRight; ++x) L[n++] = screen.ReadPixel(x, y);
  for (n = 1; n <= 80; ++n) {
    const auto x = static_cast<std::int16_t>(kBoxRight - (n - 1) % 8);
    const auto y = static_cast<std::int16_t>(kBoxBottom - (n - 1) / 8);
    screen.PlotPixel(x, y, L[n]);
  }
}

void CaptureGlyphs(Display& screen, GlyphFont& font) {
  std::size_t next = 0;
  for (char ch = 'A'; ch <= 'Z'; ++ch) {
    screen.SetColour(kGlyphColour);
    font.GlyphSprites[next++] = CaptureCharacter(screen, ch, kBoxTop);
  }

  screen.FillBox(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 0);
  font.BlankGlyph = screen.CaptureBlock(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  font.GlyphSprites[next++] = font.BlankGlyph;

  for (const char ch : std::string_view("!()':/3.,?-"))
    font.GlyphSprites[next++] = CaptureCharacter(screen, ch, kBoxTop);

  // w..z are captured without the box's blank top row, so they are one row shorter.
  for (char ch = 'a'; ch <= 'z'; ++ch)
    font.GlyphSprites[next++] = CaptureCharacter(screen, ch, ch >= 'w' ? kCellTop : kBoxTop);
}

}  // namespace display

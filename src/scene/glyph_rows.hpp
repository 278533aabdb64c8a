// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a reflected glyph is drawn and where its erase block goes. Descenders reach the cell's
// bottom rows, and the one-row-shorter images of w, x, y, z start a row lower.
#include <array>
#include <cstdint>

namespace scene {

struct GlyphRows {
  std::int16_t draw_row;
  std::int16_t erase_row;
};

inline constexpr GlyphRows kUsualGlyphRows{175, 177};

struct GlyphRowEntry {
  char character;
  GlyphRows rows;
};

inline constexpr std::array<GlyphRowEntry, 8> kShiftedGlyphRows = {{
    {'g', {175, 176}},
    {'j', {175, 176}},
    {'p', {175, 176}},
    {'q', {175, 176}},
    {'w', {176, 177}},
    {'x', {176, 177}},
    {'z', {176, 177}},
    {'y', {176, 176}},
}};

// The rows for a character that has a glyph image; case-sensitive.
constexpr GlyphRows GlyphRowsOf(char ch) {
  for (const GlyphRowEntry& entry : kShiftedGlyphRows)
    if (entry.character == ch) return entry.rows;
  return kUsualGlyphRows;
}

}  // namespace scene

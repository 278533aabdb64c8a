// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The reflected font: each character of the glyph set printed, turned a half turn in place on
// the screen and captured as an image.
#include <array>
#include <string_view>

#include "display/display.hpp"
#include "display/image.hpp"

namespace display {

// Capture order: capitals, the space, eleven marks and "3", small letters.
inline constexpr std::string_view kGlyphSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ !()':/3.,?-abcdefghijklmnopqrstuvwxyz";
static_assert(kGlyphSet.size() == 64);

struct GlyphFont {
  std::array<Image, 64> GlyphSprites;  // in the order of kGlyphSet; the space is BlankGlyph
  Image BlankGlyph;                    // 8x10, all 0

  // The image of `ch`, or nullptr for a character without one.
  const Image* Find(char ch) const;
};

void RotateGlyphBox(Display& screen);
void CaptureGlyphs(Display& screen, GlyphFont& font);

}  // namespace display

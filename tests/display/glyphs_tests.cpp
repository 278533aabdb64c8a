// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/glyphs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/palette.hpp"
#include "display_fixture.hpp"
#include "platform/vga/fonts.hpp"

namespace {

using display::BlockAction;
using display::Image;
using display_testing::GraphicsScreen;

constexpr int kGlyphColour = 45;

// Column s counts from the most significant bit: s = 0 tests 0x80 and s = 7 tests 0x01. The cast
// keeps a character above 127 from becoming a negative index where char is signed.
bool FontBit(char ch, int r, int s) {
  return (platform::vga::fonts::Glyph8x8(static_cast<std::uint8_t>(ch))[r] & (0x80 >> s)) != 0;
}

// The printed character turned a half turn: 8x10 with blank first and last rows, or, for w..z,
// 8x9 with a blank last row.
Image TurnedGlyph(char ch) {
  const bool short_image = ch >= 'w' && ch <= 'z';
  Image image{8, static_cast<std::int16_t>(short_image ? 9 : 10), {}};
  // The font row that lands in image row 0. With 8, image row 0 asks for font row 8, which does
  // not exist and stays blank, rows 1..8 take font rows 7..0, and row 9 asks for -1, blank again.
  // With 7, rows 0..7 take font rows 7..0 and only row 8 is blank.
  const int font_row_of_j = short_image ? 7 : 8;
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < 8; ++i) {
      const int r = font_row_of_j - j;
      // The range test must come before FontBit, which indexes the font with r unchecked. Reading
      // column 7 - i while r runs downwards makes this a half turn and not just a flip.
      const bool set = r >= 0 && r <= 7 && FontBit(ch, r, 7 - i);
      image.indices.push_back(set ? kGlyphColour : 0);
    }
  }
  return image;
}

// The capture as the demo runs it: behind a black palette with only register 15 lit.
class CapturedGlyphs : public GraphicsScreen {
 protected:
  void Capture() {
    // The order matters: BlackOutPalette clears registers 1..255, so lighting register 15 first
    // would be undone.
    display::BlackOutPalette(m.screen);
    m.screen.WritePaletteRegister(15, 63, 63, 63);
    display::CaptureGlyphs(m.screen, font);
  }
  display::GlyphFont font;
};

TEST_F(CapturedGlyphs, EachImageIsItsCharacterTurnedAHalfTurn) {
  Capture();
  // The list crosses the height boundary: v has 10 rows, w has 9.
  for (const char ch : std::string("AGQWZ!()':/3.,?-agjpvwxyz")) {
    const Image* image = font.Find(ch);
    ASSERT_NE(image, nullptr) << ch;
    const Image expected = TurnedGlyph(ch);
    EXPECT_EQ(image->width, expected.width) << ch;
    EXPECT_EQ(image->height, expected.height) << ch;
    EXPECT_EQ(image->indices, expected.indices) << ch;
  }
}

TEST_F(CapturedGlyphs, TheSpaceIsTheBlankGlyph) {
  Capture();
  // Addresses are compared, so the space must be BlankGlyph itself and not an equal image stored
  // elsewhere.
  EXPECT_EQ(font.Find(' '), &font.BlankGlyph);
  EXPECT_EQ(font.BlankGlyph.width, 8);
  EXPECT_EQ(font.BlankGlyph.height, 10);
  EXPECT_EQ(font.BlankGlyph.indices, std::vector<std::uint8_t>(80, 0));
}

TEST_F(CapturedGlyphs, ImagesHoldOnlyTheGlyphColourAndZero) {
  Capture();
  int lit = 0;
  for (const char ch : display::kGlyphSet) {
    for (const std::uint8_t index : font.Find(ch)->indices) {
      EXPECT_TRUE(index == 0 || index == kGlyphColour) << ch << ": " << int{index};
      // The comparison adds 1 or 0. Without the count, images holding nothing but zeros would pass
      // the loop.
      lit += index == kGlyphColour;
    }
  }
  EXPECT_GT(lit, 0);
}

TEST_F(CapturedGlyphs, FindKnowsOnlyTheGlyphSet) {
  Capture();
  EXPECT_EQ(font.Find('A'), &font.GlyphSprites[0]);
  EXPECT_EQ(font.Find('z'), &font.GlyphSprites[63]);
  // The explicit length takes in the 13 characters and the literal's closing null. int{ch} prints
  // the code, since some of these have no readable form.
  for (const char ch : std::string("0129#\"*;@[~\x82\xDB", 14)) EXPECT_EQ(font.Find(ch), nullptr) << int{ch};
  EXPECT_EQ(font.Find('\0'), nullptr);
}

TEST_F(CapturedGlyphs, DrawsOnlyInsideTheBoxAndLeavesColour45) {
  // Everything outside the box x 8..15, y 7..16 is marked and must stay so.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (x < 8 || x > 15 || y < 7 || y > 16) m.SetPixel(x, y, 3);
  Capture();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x < 8 || x > 15 || y < 7 || y > 16) {
        ASSERT_EQ(m.Pixel(x, y), 3) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(font.Find('A')->indices, TurnedGlyph('A').indices);

  // Cells are 8 pixels wide and count from 1, so column 10 and row 10 begin at 8 * 9 = 72. 0xDB is
  // the full block, so its top left pixel shows the text colour that Capture left behind.
  m.screen.MoveCursor(10, 10);
  m.screen.PrintText("\xDB", display::LineEnd::no);
  EXPECT_EQ(m.Pixel(72, 72), kGlyphColour);
}

TEST_F(CapturedGlyphs, BlankGlyphClearsWithReplaceAndChangesNothingWithXor) {
  Capture();
  for (int y = 100; y < 110; ++y)
    for (int x = 50; x < 58; ++x) m.SetPixel(x, y, 7);
  // Xor with index 0 leaves a pixel as it was, while Replace writes the 0. The two pixels checked
  // after the Xor are opposite corners of the 8x10 area.
  m.screen.DrawBlock(50, 100, font.BlankGlyph, BlockAction::Xor);
  EXPECT_EQ(m.Pixel(50, 100), 7);
  EXPECT_EQ(m.Pixel(57, 109), 7);
  m.screen.DrawBlock(50, 100, font.BlankGlyph, BlockAction::Replace);
  for (int y = 100; y < 110; ++y)
    for (int x = 50; x < 58; ++x) ASSERT_EQ(m.Pixel(x, y), 0) << x << ", " << y;
}

// The turn in place: rows 8..16 take old row 23 - y mirrored, row 7 becomes 0 and the old row 16
// is dropped.
TEST_F(GraphicsScreen, RotateGlyphBoxTurnsTheBoxAboutItsCentre) {
  // Values run from 1 at (8, 7) to 80 at (15, 16). None is 0, so the cleared row cannot be
  // mistaken for a moved pixel, and none reaches the markers 200 and 201 set just outside the box.
  auto old = [](int x, int y) { return 1 + (x - 8) + 8 * (y - 7); };  // distinct in every pixel
  for (int y = 7; y <= 16; ++y)
    for (int x = 8; x <= 15; ++x) m.SetPixel(x, y, old(x, y));
  m.SetPixel(7, 7, 200);
  m.SetPixel(16, 16, 201);
  display::RotateGlyphBox(m.screen);
  for (int x = 8; x <= 15; ++x) {
    EXPECT_EQ(m.Pixel(x, 7), 0) << "row 7, x " << x;
    // For example, the new pixel (8, 8) must hold old(15, 15) = 1 + 7 + 64 = 72.
    for (int y = 8; y <= 16; ++y) EXPECT_EQ(m.Pixel(x, y), old(23 - x, 23 - y)) << x << ", " << y;
  }
  EXPECT_EQ(m.Pixel(7, 7), 200);
  EXPECT_EQ(m.Pixel(16, 16), 201);
}

}  // namespace

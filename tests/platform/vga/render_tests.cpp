// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/render.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vga/fonts.hpp"

namespace {

using platform::vga::Expand6To8;
using platform::vga::RgbFrame;
using platform::vga::Vga;
using platform::vga::VideoMode;
using Rgb8 = std::array<std::uint8_t, 3>;

// Pixels lie row by row, three bytes each, so (1, 0) of a 320-wide frame starts at byte 3 and
// (319, 199) at byte 191997, the last three of 192000. Nothing checks the range: x and y must lie
// inside the frame.
Rgb8 At(const RgbFrame& frame, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * frame.width + x) * 3;
  return {frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
}

// Uses the same scaling as the renderer, so tests built on it check which register is shown. The
// scaling itself is pinned by the fixed numbers in the next test.
Rgb8 Expanded(const platform::vga::Rgb6& c) { return {Expand6To8(c.r), Expand6To8(c.g), Expand6To8(c.b)}; }

TEST(Expand6To8, SpansTheFullEightBitRange) {
  EXPECT_EQ(Expand6To8(0), 0);
  EXPECT_EQ(Expand6To8(63), 255);
  // 32 * 255 / 63 is about 129.5, so this value tells a result of 130 from truncation to 129; 21
  // and 42 scale exactly.
  EXPECT_EQ(Expand6To8(32), 130);
  EXPECT_EQ(Expand6To8(42), 170);
  EXPECT_EQ(Expand6To8(21), 85);
}

TEST(RenderGraphics, EachPixelShowsItsDacRegister) {
  Vga vga;
  // The mode comes first because SetMode clears the pixels and reloads the palette, which would
  // undo the writes below.
  vga.SetMode(VideoMode::Graphics);
  vga.dac()[200] = {63, 0, 32};
  vga.pixel(319, 199) = 200;
  vga.pixel(1, 0) = 15;
  RgbFrame frame;
  Render(vga, frame);
  // The size checks are ASSERTs so that a wrong size ends the test before At indexes the buffer.
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  ASSERT_EQ(frame.rgb.size(), 320u * 200u * 3u);
  EXPECT_EQ(At(frame, 319, 199), (Rgb8{255, 0, 130}));
  EXPECT_EQ(At(frame, 1, 0), (Rgb8{255, 255, 255}));
  EXPECT_EQ(At(frame, 0, 0), (Rgb8{0, 0, 0}));
}

class RenderText : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kAttribute = 0x1E;  // yellow on blue
  static constexpr int kRow = 3, kColumn = 5;       // away from the origin, to catch addressing

  // Draws the whole screen with one cell changed. The attribute's low four bits pick the
  // foreground and bits 4 to 6 the background: 0x1E gives colour 14 on colour 1.
  void Draw(std::uint8_t code, std::uint8_t attribute = kAttribute) {
    vga.cell(kRow, kColumn) = {code, attribute};
    Render(vga, frame);
  }
  // Cells are 9 by 16 pixels, so the cell at row 3, column 5 starts at pixel (45, 48).
  Rgb8 CellPixel(int x, int y) const { return At(frame, kColumn * 9 + x, kRow * 16 + y); }

  // Must stay declared above fg and bg, whose initialisers read its palette. Both are copies, so a
  // later palette change doesn't reach them.
  Vga vga;
  RgbFrame frame;
  const Rgb8 fg = Expanded(vga.dac()[62]);  // colour 14 shows register 62
  const Rgb8 bg = Expanded(vga.dac()[1]);
};

TEST_F(RenderText, IsSevenHundredTwentyByFourHundred) {
  Draw('A');
  EXPECT_EQ(frame.width, 720);
  EXPECT_EQ(frame.height, 400);
  EXPECT_EQ(frame.rgb.size(), 720u * 400u * 3u);
}

TEST_F(RenderText, FirstEightColumnsFollowTheGlyph) {
  Draw('A');
  const auto glyph = platform::vga::fonts::Glyph8x16('A');
  // Bit 7 of a glyph row is the leftmost pixel, hence the shift by 7 - x.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(CellPixel(x, y), (glyph[y] >> (7 - x)) & 1 ? fg : bg) << "x " << x << " y " << y;
}

TEST_F(RenderText, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
  struct Case {
    std::uint8_t code;
    bool repeats;
  };
  // 0xC4 and 0xDB reach the right edge and lie in 0xC0..0xDF; 0xB2 reaches it outside the range.
  for (const Case c : {Case{0xC4, true}, Case{0xDB, true}, Case{0xB3, false}, Case{0xB2, false},
                       Case{'A', false}}) {
    Draw(c.code);
    const auto glyph = platform::vga::fonts::Glyph8x16(c.code);
    int lit_rows = 0;
    for (int y = 0; y < 16; ++y) {
      const bool eighth_lit = glyph[y] & 1;
      lit_rows += eighth_lit;
      EXPECT_EQ(CellPixel(8, y), c.repeats && eighth_lit ? fg : bg)
          << "code " << int{c.code} << " row " << y;
    }
    // Without a lit pixel in the eighth column, a repeated and a blank ninth column look alike and
    // the check above would prove nothing for these codes.
    if (c.code == 0xC4 || c.code == 0xDB || c.code == 0xB2) {
      EXPECT_GT(lit_rows, 0) << "the font's glyph " << int{c.code} << " should reach its eighth column";
    }
  }
}

TEST_F(RenderText, ColoursGoThroughTheAttributeMapAndIgnoreBlink) {
  // Colour 6 goes through the attribute map to register 20. Register 6 gets a different grey, so a
  // lookup that skips the map fails.
  vga.dac()[20] = {1, 2, 3};    // text colour 6
  vga.dac()[6] = {50, 50, 50};  // not shown by any text colour
  vga.dac()[4] = {63, 0, 0};
  // 0xC6 is 1100 0110: bit 7 is blink, 100 is background 4 and 0110 is foreground 6. Taking bit 7
  // as part of the background would give colour 12 instead.
  Draw(0xDB, 0xC6);  // blink + red background, colour 6 foreground
  EXPECT_EQ(CellPixel(0, 8), Expanded({1, 2, 3}));
  Draw(' ', 0xC6);
  EXPECT_EQ(CellPixel(0, 8), (Rgb8{255, 0, 0}));
}

TEST(Render, ReusesTheFramesStorageAcrossModes) {
  Vga vga;
  RgbFrame frame;
  // The larger text picture comes first: its 864000 bytes leave room for the 192000 of graphics,
  // so going there and back needs no new allocation.
  Render(vga, frame);
  const std::uint8_t* storage = frame.rgb.data();
  vga.SetMode(VideoMode::Graphics);
  Render(vga, frame);
  EXPECT_EQ(frame.width, 320);
  vga.SetMode(VideoMode::Text);
  Render(vga, frame);
  EXPECT_EQ(frame.width, 720);
  EXPECT_EQ(frame.rgb.data(), storage);
}

// The videos take the screen as colour numbers: through its colours it is the picture shown.
TEST(RenderIndexed, ThroughItsColoursIsTheRgbPicture) {
  Vga vga;
  vga.cell(0, 0) = {'S', 0x1E};
  vga.cell(3, 5) = {0xC4, 0xC6};  // blink, and a ninth column that repeats
  vga.cell(24, 79) = {0xDB, 0x4F};
  vga.dac()[20] = {1, 2, 3};
  // Text has to run first, since the switch to graphics clears the cells set above.
  for (const VideoMode mode : {VideoMode::Text, VideoMode::Graphics}) {
    if (mode == VideoMode::Graphics) {
      vga.SetMode(mode);
      vga.dac()[200] = {63, 0, 32};
      vga.pixel(319, 199) = 200;
      vga.pixel(7, 3) = 15;
    }
    RgbFrame rgb;
    Render(vga, rgb);
    platform::vga::IndexedFrame indexed;
    RenderIndexed(vga, indexed);
    ASSERT_EQ(indexed.width, rgb.width);
    ASSERT_EQ(indexed.height, rgb.height);
    ASSERT_EQ(indexed.pixels.size(), static_cast<std::size_t>(rgb.width * rgb.height));
    // Each colour number becomes three bytes here, which gives the same layout as the RGB frame
    // and lets the two be compared whole.
    std::vector<std::uint8_t> shown;
    for (const std::uint8_t number : indexed.pixels) {
      shown.insert(shown.end(), indexed.colours[number].begin(), indexed.colours[number].end());
    }
    EXPECT_TRUE(shown == rgb.rgb) << (mode == VideoMode::Text ? "text" : "graphics");
  }
}

}  // namespace

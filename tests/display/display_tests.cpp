// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/display.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display_fixture.hpp"
#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/vga/fonts.hpp"

namespace {

using display::BlockAction;
using display::Image;
using display::LineEnd;
using display_testing::GraphicsScreen;
using display_testing::Machine;
using display_testing::TextScreen;
using platform::vga::TextCell;

// ---- Text screen ----------------------------------------------------------------------------

TEST_F(TextScreen, PrintsWithBackgroundTimesSixteenPlusForeground) {
  struct Case {
    std::function<void(display::Display&)> set_colour;
    std::uint8_t attribute;
  };
  // The cases share one screen, so each builds on the colours left by the one before.
  // SetColour(14) keeps background 1 from the second case: 1 * 16 + 14 = 0x1E. In the fourth, 31 &
  // 15 = 15 and 9 & 7 = 1 give 0x1F.
  const Case cases[] = {
      {[](display::Display&) {}, 0x07},                        // as SetTextScreen left it
      {[](display::Display& s) { s.SetColour(4, 1); }, 0x14},
      {[](display::Display& s) { s.SetColour(14); }, 0x1E},    // the background stays
      {[](display::Display& s) { s.SetColour(31, 9); }, 0x1F},  // fg & 15, bg & 7
      {[](display::Display& s) { s.SetColour(0, 7); }, 0x70},
  };
  int column = 1;
  for (const Case& c : cases) {
    c.set_colour(m.screen);
    m.screen.PrintText("x", LineEnd::no);
    EXPECT_EQ(m.Cell(1, column), (TextCell{'x', c.attribute})) << "column " << column;
    // Printing without a line end leaves the cursor one cell further on, so each case finds its
    // character in the next column.
    ++column;
  }
}

TEST_F(TextScreen, LineEndGoesToColumnOneOfTheNextRow) {
  m.screen.MoveCursor(3, 10);
  m.screen.PrintText("ab", LineEnd::yes);
  // The next text must start at column 1, not below the column where the previous one began.
  m.screen.PrintText("c", LineEnd::no);
  EXPECT_EQ(m.Cell(3, 10).code, 'a');
  EXPECT_EQ(m.Cell(3, 11).code, 'b');
  EXPECT_EQ(m.Cell(4, 1).code, 'c');
}

TEST_F(TextScreen, WrapsAtColumnEighty) {
  m.screen.MoveCursor(1, 79);
  m.screen.PrintText("xyz", LineEnd::no);
  EXPECT_EQ(m.Cell(1, 79).code, 'x');
  EXPECT_EQ(m.Cell(1, 80).code, 'y');
  EXPECT_EQ(m.Cell(2, 1).code, 'z');
}

TEST_F(TextScreen, AFullRowWithALineEndMovesDownOneRow) {
  m.screen.MoveCursor(5, 1);
  // The eightieth character fills the row, and the line end then accounts for the only move down.
  // If the wrap and the line end each moved the cursor, 'q' would land in row 7.
  m.screen.PrintText(std::string(80, '#'), LineEnd::yes);
  m.screen.PrintText("q", LineEnd::no);
  EXPECT_EQ(m.Cell(6, 1).code, 'q');
  EXPECT_EQ(m.Cell(7, 1).code, ' ');
}

TEST_F(TextScreen, LineEndOnTheBottomRowScrollsUp) {
  m.screen.MoveCursor(2, 1);
  m.screen.PrintText("second", LineEnd::no);
  m.screen.MoveCursor(25, 1);
  m.screen.SetColour(2, 1);
  m.screen.PrintText("last", LineEnd::yes);
  m.screen.PrintText("n", LineEnd::no);

  EXPECT_EQ(m.Cell(1, 1).code, 's') << "row 2 moved up to row 1";
  // The colours scroll along with the characters: background 1 and foreground 2 make 0x12.
  EXPECT_EQ(m.Cell(24, 1), (TextCell{'l', 0x12}));
  EXPECT_EQ(m.Cell(25, 1).code, 'n') << "the cursor stays on the bottom row";
  // Starts at column 2 because column 1 already holds the 'n'.
  for (int column = 2; column <= 80; ++column)
    EXPECT_EQ(m.Cell(25, column).code, ' ') << "the new bottom row is blank, column " << column;
}

TEST_F(TextScreen, WrappingPastTheLastCellScrolls) {
  m.screen.MoveCursor(1, 1);
  m.screen.PrintText("top", LineEnd::no);
  m.screen.MoveCursor(25, 80);
  // Filling the last cell must not scroll by itself; the scroll waits until another character
  // needs a place. Otherwise a full screen could not be shown without losing its top row.
  m.screen.PrintText("A", LineEnd::no);
  EXPECT_EQ(m.Cell(25, 80).code, 'A');
  EXPECT_EQ(m.Cell(1, 1).code, 't') << "the last cell alone does not scroll";

  m.screen.PrintText("B", LineEnd::no);
  EXPECT_EQ(m.Cell(24, 80).code, 'A');
  EXPECT_EQ(m.Cell(25, 1).code, 'B');
  EXPECT_EQ(m.Cell(1, 1).code, ' ') << "row 1 scrolled away";
}

TEST_F(TextScreen, MoveCursorClampsToTheScreen) {
  struct Case {
    std::int16_t row, column;
    int expected_row, expected_column;
  };
  // Row and column are limited separately: (-5, 40) keeps its column and (12, 81) keeps its row.
  for (const Case& c : {Case{0, 0, 1, 1}, Case{-5, 40, 1, 40}, Case{30, 99, 25, 80}, Case{12, 81, 12, 80}}) {
    m.screen.ClearScreen();
    m.screen.MoveCursor(c.row, c.column);
    m.screen.PrintText("*", LineEnd::no);
    EXPECT_EQ(m.Cell(c.expected_row, c.expected_column).code, '*') << c.row << ", " << c.column;
  }
}

TEST_F(TextScreen, ClearScreenBlanksWithTheCurrentBackgroundAndKeepsThePalette) {
  m.screen.PrintText("text", LineEnd::yes);
  m.screen.WritePaletteRegister(3, 1, 2, 3);
  m.screen.SetColour(4, 1);
  m.screen.ClearScreen();
  // The blanks take the current background but foreground 7: 1 * 16 + 7 = 0x17. The foreground 4
  // set above is not lost, as the 0x14 of the next character shows.
  for (const TextCell& cell : m.pc.vga().text()) ASSERT_EQ(cell, (TextCell{' ', 0x17}));
  EXPECT_EQ(m.pc.vga().dac()[3], (platform::vga::Rgb6{1, 2, 3}));
  m.screen.PrintText("h", LineEnd::no);
  EXPECT_EQ(m.Cell(1, 1), (TextCell{'h', 0x14})) << "cursor home, colour kept";
}

// Unlike ClearScreen, this also resets the colours and the palette, so each of them is changed
// beforehand to make the reset visible.
TEST_F(TextScreen, SetTextScreenStartsOverInGreyOnBlack) {
  m.screen.SetColour(2, 3);
  m.screen.MoveCursor(10, 10);
  m.screen.PrintText("old", LineEnd::no);
  m.screen.WritePaletteRegister(7, 0, 0, 0);
  m.screen.SetTextScreen();
  m.screen.PrintText("x", LineEnd::no);
  EXPECT_EQ(m.Cell(1, 1), (TextCell{'x', 0x07}));
  EXPECT_EQ(m.Cell(10, 10).code, ' ');
  EXPECT_EQ(m.pc.vga().dac(), platform::vga::DefaultTextPalette());
}

// ---- Graphics screen ------------------------------------------------------------------------

// Whether font row r, column s of `code` is set (bit 7 leftmost).
bool FontBit(char code, int r, int s) {
  // The cast keeps codes above 127, such as 0xDB, from turning negative where char is signed.
  return (platform::vga::fonts::Glyph8x8(static_cast<std::uint8_t>(code))[r] & (0x80 >> s)) != 0;
}

TEST_F(GraphicsScreen, ACharacterOverwritesItsWholeCell) {
  // The patch of 99 is one pixel larger than the cell on each side, so it shows both a write
  // beyond the cell and a background pixel left unpainted inside it.
  for (int y = 15; y <= 24; ++y)
    for (int x = 23; x <= 32; ++x) m.SetPixel(x, y, 99);
  m.screen.SetColour(200);
  m.screen.MoveCursor(3, 4);  // x 24..31, y 16..23
  m.screen.PrintText("A", LineEnd::no);
  // Pixels that the glyph leaves unset must become 0 and not keep the 99 beneath them.
  for (int r = 0; r < 8; ++r)
    for (int s = 0; s < 8; ++s)
      EXPECT_EQ(m.Pixel(24 + s, 16 + r), FontBit('A', r, s) ? 200 : 0) << "font row " << r << " column " << s;
  for (int y = 15; y <= 24; ++y) {
    EXPECT_EQ(m.Pixel(23, y), 99);
    EXPECT_EQ(m.Pixel(32, y), 99);
  }
  EXPECT_EQ(m.Pixel(24, 15), 99);
  EXPECT_EQ(m.Pixel(24, 24), 99);
}

TEST_F(GraphicsScreen, WrapsAtColumnForty) {
  m.screen.SetColour(15);
  // Column 40 covers x 312..319, so the second block must begin at x 0 of the next cell row, y 8.
  m.screen.MoveCursor(1, 40);
  m.screen.PrintText("\xDB\xDB", LineEnd::no);  // full blocks: every pixel of the cell set
  EXPECT_EQ(m.Pixel(319, 0), 15);
  EXPECT_EQ(m.Pixel(0, 8), 15);
  EXPECT_EQ(m.Pixel(7, 15), 15);
}

TEST_F(GraphicsScreen, LineEndOnTheBottomRowScrollsUpOneCellRow) {
  // The first mark must vanish, the second must take its place eight lines higher, and the third
  // must leave the bottom line for y 191.
  m.SetPixel(5, 0, 66);
  m.SetPixel(5, 8, 77);
  m.SetPixel(300, 199, 88);
  m.screen.MoveCursor(25, 1);
  // With an empty text, the line end alone causes the scroll.
  m.screen.PrintText("", LineEnd::yes);
  EXPECT_EQ(m.Pixel(5, 0), 77);
  EXPECT_EQ(m.Pixel(300, 191), 88);
  for (int y = 192; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(m.Pixel(x, y), 0) << x << ", " << y;
}

TEST_F(GraphicsScreen, ClearScreenZeroesPixelsAndKeepsThePalette) {
  m.SetPixel(10, 10, 5);
  m.screen.WritePaletteRegister(1, 9, 9, 9);
  m.screen.MoveCursor(9, 9);
  m.screen.ClearScreen();
  for (const std::uint8_t pixel : m.pc.vga().pixels()) ASSERT_EQ(pixel, 0);
  EXPECT_EQ(m.pc.vga().dac()[1], (platform::vga::Rgb6{9, 9, 9}));
  // Pixels drawn in colour 0 could not be told from the cleared screen, so a visible colour is
  // chosen before the cursor is probed.
  m.screen.SetColour(15);
  m.screen.PrintText("\xDB", LineEnd::no);
  EXPECT_EQ(m.Pixel(0, 0), 15) << "cursor home";
}

TEST(SetGraphicsScreen, ClearsAndReloadsTheDefaultPalette) {
  // A plain Machine is used because the GraphicsScreen fixture would already have made the switch
  // under test.
  Machine m;
  // Moves the cursor away first, so that finding it at home afterwards proves something.
  m.screen.MoveCursor(5, 5);
  m.screen.SetGraphicsScreen();
  EXPECT_EQ(m.pc.vga().mode(), platform::vga::VideoMode::Graphics);
  EXPECT_EQ(m.pc.vga().dac(), platform::vga::DefaultGraphicsPalette());
  for (const std::uint8_t pixel : m.pc.vga().pixels()) ASSERT_EQ(pixel, 0);
  m.screen.SetColour(15);
  m.screen.PrintText("\xDB", LineEnd::no);
  EXPECT_EQ(m.Pixel(0, 0), 15) << "cursor home";
}

// ---- Pixels and blocks ----------------------------------------------------------------------

// Every drawing test also checks that nothing outside the expected pixels changed.
class Drawing : public GraphicsScreen {
 protected:
  // Compares all 64,000 pixels with a function of their position and stops at the first
  // difference, so one misplaced shape does not flood the output. The caller carries on after such
  // a stop.
  void ExpectOnly(const std::function<int(int, int)>& expected) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(m.Pixel(x, y), expected(x, y)) << x << ", " << y;
  }
};

TEST_F(Drawing, PointsOffTheScreenAreIgnoredAndReadAsMinusOne) {
  struct Point {
    std::int16_t x, y;
  };
  // The points just beyond each edge are joined by one at the limits of the 16-bit coordinates.
  for (const Point p : {Point{-1, 0}, Point{320, 0}, Point{0, -1}, Point{0, 200}, Point{-32768, 32767}}) {
    m.screen.PlotPixel(p.x, p.y, 9);
    EXPECT_EQ(m.screen.ReadPixel(p.x, p.y), -1) << p.x << ", " << p.y;
  }
  ExpectOnly([](int, int) { return 0; });
  // The last valid point shows that the limits are not drawn one pixel too tight.
  m.screen.PlotPixel(319, 199, 250);
  EXPECT_EQ(m.screen.ReadPixel(319, 199), 250);
}

TEST_F(Drawing, LineIsClippedAtTheRightEdge) {
  // Of the 21 points from x 310 to 330 only the ten up to 319 may appear; the rest must not
  // continue on the next row.
  m.screen.DrawLine(310, 50, 330, 50, 9);
  ExpectOnly([](int x, int y) { return y == 50 && x >= 310 ? 9 : 0; });
}

TEST_F(Drawing, LineIncludesBothEndsInEitherDirection) {
  // The first line runs from its lower right end to its upper left, so both steps are negative.
  // The second is vertical, with no horizontal distance at all.
  m.screen.DrawLine(3, 3, 0, 0, 4);
  m.screen.DrawLine(10, 0, 10, 2, 5);
  ExpectOnly([](int x, int y) {
    if (x == y && x <= 3) return 4;
    return x == 10 && y <= 2 ? 5 : 0;
  });
}

TEST_F(Drawing, SteepLineHasOnePointPerRow) {
  // The line covers six rows down but only two columns across, so it has to advance by rows.
  // Advancing by columns would give just three points and leave gaps.
  m.screen.DrawLine(0, 0, 2, 6, 7);
  for (int y = 0; y <= 6; ++y) {
    int points = 0;
    for (int x = 0; x < 320; ++x) points += m.Pixel(x, y) == 7;
    EXPECT_EQ(points, 1) << "row " << y;
  }
  EXPECT_EQ(m.Pixel(0, 0), 7);
  EXPECT_EQ(m.Pixel(2, 6), 7);
}

TEST_F(Drawing, BoxIncludesItsCornersAndIsClipped) {
  // The corners are given in reverse order and both belong to the box, which makes it 4 by 4
  // pixels. Of the second box only the 5 by 5 pixels on the screen remain.
  m.screen.FillBox(5, 6, 2, 3, 1);
  m.screen.FillBox(315, 195, 325, 205, 3);
  ExpectOnly([](int x, int y) {
    if (x >= 2 && x <= 5 && y >= 3 && y <= 6) return 1;
    return x >= 315 && y >= 195 ? 3 : 0;
  });
}

TEST_F(Drawing, CaptureRecordsSizeAndRowsFromTheTop) {
  // Each pixel gets a value that tells its place: (21, 12) becomes 10 * 2 + 1 + 1 = 22. Rows and
  // columns read in the wrong order would therefore show.
  for (int y = 10; y <= 12; ++y)
    for (int x = 20; x <= 21; ++x) m.SetPixel(x, y, 10 * (y - 10) + (x - 20) + 1);
  const Image image = m.screen.CaptureBlock(20, 10, 21, 12);
  // Both corners are included, so columns 20 to 21 make a width of 2 and rows 10 to 12 a height of
  // 3.
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.indices, (std::vector<std::uint8_t>{1, 2, 11, 12, 21, 22}));
}

TEST_F(Drawing, BlockReplacesOrXors) {
  // The 0 in the image matters: Replace must write it over the 6 and not treat it as transparent,
  // while Xor with 0 leaves the 6 as it was.
  const Image image{2, 2, {1, 2, 3, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) m.SetPixel(100 + x, 100 + y, 6);
  // The two blocks touch only at a corner, so each can be judged against the untouched 6 around
  // it.
  m.screen.DrawBlock(100, 100, image, BlockAction::Replace);
  m.screen.DrawBlock(102, 102, image, BlockAction::Xor);
  const std::array<std::array<int, 4>, 4> expected = {{
      {1, 2, 6, 6},
      {3, 0, 6, 6},
      {6, 6, 6 ^ 1, 6 ^ 2},
      {6, 6, 6 ^ 3, 6},
  }};
  ExpectOnly([&](int x, int y) {
    const bool inside = x >= 100 && x < 104 && y >= 100 && y < 104;
    return inside ? expected[y - 100][x - 100] : 0;
  });
  m.screen.DrawBlock(102, 102, image, BlockAction::Xor);
  EXPECT_EQ(m.Pixel(103, 102), 6) << "a second Xor undoes the first";
}

TEST_F(Drawing, BlockPixelsOffTheScreenAreSkipped) {
  const Image image{2, 2, {1, 2, 3, 4}};
  // Only the top left pixel of the block is on the screen. The one to its right, at x 320, must be
  // dropped and not wrapped to another row.
  m.screen.DrawBlock(319, 199, image, BlockAction::Replace);
  ExpectOnly([](int x, int y) { return x == 319 && y == 199 ? 1 : 0; });
}

// ---- Palette registers ----------------------------------------------------------------------

TEST_F(GraphicsScreen, PaletteRegistersReadBackWhatWasWritten) {
  m.screen.WritePaletteRegister(0, 1, 2, 3);
  m.screen.WritePaletteRegister(255, 63, 0, 31);
  m.screen.WritePaletteRegister(128, 256 + 10, 20, 30);  // only the low byte reaches the port
  EXPECT_EQ(m.screen.ReadPaletteRegister(0), (display::PaletteColour{1, 2, 3}));
  EXPECT_EQ(m.screen.ReadPaletteRegister(255), (display::PaletteColour{63, 0, 31}));
  EXPECT_EQ(m.screen.ReadPaletteRegister(128), (display::PaletteColour{10, 20, 30}));
  // Register 1 was never written, so it must still have its default colour after the write to
  // register 0 beside it.
  EXPECT_EQ(m.pc.vga().dac()[1], platform::vga::DefaultGraphicsPalette()[1]);
}

// ---- Keyboard and clock ---------------------------------------------------------------------

TEST(PollKey, GivesEachKeyInItsForm) {
  struct Case {
    platform::Key key;
    std::string expected;
  };
  // Ordinary keys give one character, extended keys a zero character followed by the scan code.
  // Those strings need their explicit length of 2, because a plain literal would end at the zero.
  const Case cases[] = {
      {{'a', 0x1E}, "a"},
      {{'Q', 0x10}, "Q"},
      {platform::kEscKey, "\x1b"},
      {platform::kEnterKey, "\r"},
      {platform::Extended(platform::scan::kUp), std::string("\0\x48", 2)},
      {platform::Extended(platform::scan::kF1), std::string("\0\x3B", 2)},
  };
  Machine m;
  // All the keys are pressed before the first is read, so the loop after this also checks that
  // they queue up in order.
  for (const Case& c : cases) m.pc.keyboard().Press(c.key);
  for (const Case& c : cases) EXPECT_EQ(m.screen.PollKey(), c.expected);
  EXPECT_EQ(m.screen.PollKey(), "") << "none left";
}

TEST(Pause, LastsEighteenTicksASecond) {
  for (const std::int16_t seconds : {std::int16_t{1}, std::int16_t{2}}) {
    // Each length gets a new machine, so both pauses start from the same position relative to the
    // timer ticks.
    Machine m;
    const std::int64_t before = m.now_ns();
    m.screen.Pause(seconds);
    const double ticks = 18.0 * seconds;
    // A tick lasts 65536 / 1193182 seconds, so 18 of them take about 0.989 s and 36 about 1.977 s.
    // The clock counts whole nanoseconds, hence the rounding up to the first one at or after the
    // tick.
    EXPECT_EQ(m.now_ns() - before, static_cast<std::int64_t>(std::ceil(ticks * 1e9 * 65536.0 / 1193182.0)))
        << seconds << " s";
  }
}

TEST(Pause, EndsAtAKeyPressAndLeavesTheKey) {
  // Half a second falls well inside the five-second pause, so only the key can explain the early
  // end.
  constexpr std::int64_t kPressAt = 500'000'000;
  Machine m(platform::KeyScript(std::vector<platform::ScriptedKey>{{kPressAt, {'k', 0x25}}}));
  m.screen.Pause(5);
  EXPECT_GE(m.now_ns(), kPressAt);
  // The pause may notice the key up to one retrace late.
  EXPECT_LE(m.now_ns(), kPressAt + platform::kNsPerSecond / platform::kRetraceHz);
  // The pause must only look at the key, leaving it for the caller to read.
  EXPECT_EQ(m.screen.PollKey(), "k");
}

// ---- Virtual time ---------------------------------------------------------------------------

TEST_F(GraphicsScreen, EachServiceCallCostsItsShare) {
  struct Case {
    const char* name;
    std::function<void(display::Display&)> call;
    std::int64_t calls;
  };
  const Image block{8, 10, std::vector<std::uint8_t>(80, 1)};
  // Text is charged per character, with the line end free, and lines and boxes per pixel drawn:
  // the clipped line pays only for x 315 to 319, the box for 4 * 3 pixels. Capturing or drawing a
  // block costs one call whatever its size.
  const Case cases[] = {
      {"PlotPixel", [](display::Display& s) { s.PlotPixel(1, 1, 1); }, 1},
      {"ReadPixel", [](display::Display& s) { s.ReadPixel(1, 1); }, 1},
      {"PrintText", [](display::Display& s) { s.PrintText("abc", LineEnd::yes); }, 3},
      {"DrawLine", [](display::Display& s) { s.DrawLine(0, 0, 9, 0, 1); }, 10},
      {"DrawLine clipped", [](display::Display& s) { s.DrawLine(315, 0, 325, 0, 1); }, 5},
      {"FillBox", [](display::Display& s) { s.FillBox(0, 0, 3, 2, 1); }, 12},
      {"CaptureBlock", [](display::Display& s) { s.CaptureBlock(0, 0, 7, 9); }, 1},
      {"DrawBlock", [&](display::Display& s) { s.DrawBlock(0, 0, block, BlockAction::Xor); }, 1},
      {"WritePaletteRegister", [](display::Display& s) { s.WritePaletteRegister(1, 1, 1, 1); }, 1},
      {"ReadPaletteRegister", [](display::Display& s) { s.ReadPaletteRegister(1); }, 1},
      {"PollKey", [](display::Display& s) { s.PollKey(); }, 1},
      {"ClearScreen", [](display::Display& s) { s.ClearScreen(); }, 1},
      {"SetGraphicsScreen", [](display::Display& s) { s.SetGraphicsScreen(); }, 1},
      {"SetTextScreen", [](display::Display& s) { s.SetTextScreen(); }, 1},
  };
  // No class has been set on this machine, so the expected price is also a check that it starts
  // out as a P60.
  const std::int64_t service_ns = platform::CostsOf(platform::MachineClass::P60).service_call_ns;
  for (const Case& c : cases) {
    const std::int64_t before = m.now_ns();
    c.call(m.screen);
    EXPECT_EQ(m.now_ns() - before, c.calls * service_ns) << c.name;
  }
}

TEST(SetCpuClass, PricesServiceCallsAndSpinsByTheClass) {
  struct Case {
    display::CpuClass cpu;
    platform::MachineClass machine;
  };
  for (const Case& c : {Case{display::CpuClass::slow, platform::MachineClass::slow},
                        Case{display::CpuClass::i486, platform::MachineClass::i486},
                        Case{display::CpuClass::P60, platform::MachineClass::P60},
                        Case{display::CpuClass::fast, platform::MachineClass::fast}}) {
    Machine m;
    m.screen.SetCpuClass(c.cpu);
    // The class is set before the clock is read, so the cost of setting it is left out.
    const auto costs = platform::CostsOf(c.machine);
    const std::int64_t before = m.now_ns();
    m.screen.PollKey();
    m.screen.SpinDelay(1'000);
    // One service call for PollKey plus a thousand iterations; SpinDelay must not add a service
    // call of its own.
    EXPECT_EQ(m.now_ns() - before, costs.service_call_ns + 1'000 * costs.spin_iteration_ns)
        << display::CpuClassText(c.cpu);
  }
}

}  // namespace

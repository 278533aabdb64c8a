// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/screen_layout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/hosts/terminal/half_blocks.hpp"
#include "platform/vga/cp437.hpp"
#include "platform/vga/render.hpp"
#include "support/case_name.hpp"

namespace platform::hosts::terminal {
namespace {

struct RectCase {
  const char* what;
  TerminalSize size;
  CellRect expected;
};
void PrintTo(const RectCase& c, std::ostream* out) { *out << c.what; }

class GraphicsPicture : public ::testing::TestWithParam<RectCase> {};

// 4:3 in pixels: with cells twice as high as wide, columns : 2 * rows = 4 : 3.
TEST_P(GraphicsPicture, IsTheLargest4By3ThatFitsCentred) {
  EXPECT_EQ(GraphicsRect(GetParam().size), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, GraphicsPicture,
    ::testing::Values(RectCase{"wide 160x50", {160, 50}, {13, 0, 133, 50}},
                      RectCase{"tall 80x60", {80, 60}, {0, 15, 80, 30}},
                      RectCase{"classic 80x24", {80, 24}, {8, 0, 64, 24}},
                      RectCase{"known square cells", {100, 100, 10, 10}, {0, 12, 100, 75}},
                      RectCase{"tiny 3x1", {3, 1}, {0, 0, 2, 1}}),
    testing_support::NamedByWhat{});

struct SizeCase {
  const char* what;
  std::size_t columns, rows, width_px, height_px;  // as the terminal says them
  TerminalSize expected;
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.what; }

class TerminalSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TerminalSizes, AreTakenWithinSaneBounds) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(TerminalSizeOf(c.columns, c.rows, c.width_px, c.height_px), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalSizes,
    ::testing::Values(SizeCase{"as told", 100, 40, 1000, 800, {100, 40, 10, 20}},
                      SizeCase{"no pixels", 100, 40, 0, 0, {100, 40, 0, 0}},
                      SizeCase{"no size at all", 0, 0, 0, 0, {80, 25, 0, 0}},
                      SizeCase{"no rows", 120, 0, 0, 0, {80, 25, 0, 0}},
                      SizeCase{"the most a pty holds", 65535, 65535, 0, 0,
                               {kLargestColumns, kLargestRows, 0, 0}},
                      SizeCase{"cells of a pixel's fraction", 200, 50, 100, 20, {200, 50, 0, 0}},
                      SizeCase{"cells too large to believe", 2, 1, 65535, 65535, {2, 1, 0, 0}},
                      SizeCase{"the largest cells believed", 2, 1, 2 * kLargestCellWidthPx, kLargestCellHeightPx,
                               {2, 1, kLargestCellWidthPx, kLargestCellHeightPx}}),
    testing_support::NamedByWhat{});

// No room gives no picture, rather than one cell outside the screen.
TEST(Pictures, InNoCellsAreEmpty) {
  EXPECT_EQ(GraphicsRect({0, 0}), CellRect{});
  EXPECT_EQ(ImageRect({0, 25}), CellRect{});
}

// A sixel or kitty image stops at 640x480 pixels, centred.
TEST(ImagePicture, StopsAt640By480Pixels) {
  EXPECT_EQ(ImageRect({160, 50, 10, 20}), (CellRect{48, 13, 64, 24}));  // 640x480 px
  EXPECT_EQ(ImageRect({160, 50}), (CellRect{48, 13, 64, 24}));          // cells taken as 10x20 px
  EXPECT_EQ(ImageRect({40, 20, 10, 20}), (CellRect{0, 2, 40, 15}));     // smaller: all that fits
  EXPECT_EQ(ImageRect({80, 24, 10, 20}), (CellRect{9, 0, 61, 23}));     // the last row left free
}

std::string RowText(const CellGrid& grid, int row) {
  std::string text;
  for (int column = 0; column < grid.columns; ++column) {
    vga::AppendUtf8(text, grid.at(row, column).character);
  }
  return text;
}

TEST(TextScreen, IsCentredWithTheDacColoursOfItsAttributes) {
  vga::Vga vga;
  vga.cell(0, 0) = vga::TextCell{'A', 0x1E};
  CellGrid grid(100, 30);
  DrawTextScreen(vga, grid);
  const Cell& cell = grid.at(2, 10);
  EXPECT_EQ(cell.character, U'A');
  EXPECT_EQ(cell.foreground, (Rgb8{255, 255, 85}));
  EXPECT_EQ(cell.background, (Rgb8{0, 0, 170}));
}

// Text on rows 0..last_row, the rest blank.
vga::Vga TextThroughRow(int last_row) {
  vga::Vga vga;
  for (int row = 0; row <= last_row; ++row) {
    vga.cell(row, 0) = vga::TextCell{static_cast<std::uint8_t>('A' + row), 0x07};
  }
  return vga;
}

TEST(TextScreen, TooSmallATerminalShowsTheTopLeftAndANote) {
  vga::Vga vga = TextThroughRow(12);
  vga.cell(17, 59) = vga::TextCell{'B', 0x07};  // the cursor row, 18, is the last row shown
  CellGrid grid(60, 20);
  DrawTextScreen(vga, grid);
  EXPECT_EQ(grid.at(0, 0).character, U'A');
  EXPECT_EQ(grid.at(17, 59).character, U'B');
  EXPECT_EQ(RowText(grid, 19).find("terminal 60x20 is smaller than 80x25: rows 1-19 shown"), 0u) << RowText(grid, 19);
}

struct ShownRowsCase {
  const char* what;
  int last_text_row;  // -1: a blank screen
  int rows_shown;
  int first_row;      // of the text screen, at the terminal's top
};
void PrintTo(const ShownRowsCase& c, std::ostream* out) { *out << c.what; }

class TextRowsShown : public ::testing::TestWithParam<ShownRowsCase> {};

// The cursor stands below the last text; the rows shown end with it once it is past the top ones.
TEST_P(TextRowsShown, KeepTheCursorRowInSight) {
  const ShownRowsCase& c = GetParam();
  EXPECT_EQ(FirstTextRowShown(TextThroughRow(c.last_text_row), c.rows_shown), c.first_row);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TextRowsShown,
    ::testing::Values(ShownRowsCase{"blank screen", -1, 19, 0},
                      ShownRowsCase{"cursor on the last row shown", 17, 19, 0},
                      ShownRowsCase{"cursor one row below", 18, 19, 1},
                      ShownRowsCase{"second question", 21, 19, 4},
                      ShownRowsCase{"scrolled screen", 24, 19, 6},
                      ShownRowsCase{"one row", 12, 1, 13},
                      ShownRowsCase{"every row", 24, 25, 0}),
    testing_support::NamedByWhat{});

TEST(TextRowsShown, CountABlankRowWithABackgroundAsText) {
  vga::Vga vga;
  vga.cell(20, 5) = vga::TextCell{' ', 0x17};
  EXPECT_EQ(TextCursorRow(vga), 21);
  vga.cell(20, 5) = vga::TextCell{0xFF, 0x8F};  // blink and a bright foreground show nothing
  EXPECT_EQ(TextCursorRow(vga), 0);
}

TEST(TextScreen, TooShortATerminalShowsTheRowsEndingWithTheCursorRow) {
  const vga::Vga vga = TextThroughRow(21);
  CellGrid grid(60, 20);
  DrawTextScreen(vga, grid);
  EXPECT_EQ(grid.at(0, 0).character, U'A' + 4);
  EXPECT_EQ(grid.at(17, 0).character, U'A' + 21);
  EXPECT_EQ(grid.at(18, 0).character, U' ') << "the cursor row";
  EXPECT_EQ(RowText(grid, 19).find("terminal 60x20 is smaller than 80x25: rows 5-23 shown"), 0u) << RowText(grid, 19);
}

struct FullSizeCase {
  const char* what;
  int columns, rows;
  int top, left;  // of the text screen, centred
};
void PrintTo(const FullSizeCase& c, std::ostream* out) { *out << c.what; }

class FullSizeTextScreen : public ::testing::TestWithParam<FullSizeCase> {};

// A terminal that holds the whole text screen shows it whole, wherever the cursor stands.
TEST_P(FullSizeTextScreen, IsNeverScrolled) {
  const FullSizeCase& c = GetParam();
  CellGrid grid(c.columns, c.rows);
  DrawTextScreen(TextThroughRow(24), grid);
  EXPECT_EQ(grid.at(c.top, c.left).character, U'A');
  EXPECT_EQ(grid.at(c.top + 24, c.left).character, U'A' + 24);
  EXPECT_EQ(RowText(grid, c.rows - 1).find("smaller"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terminal, FullSizeTextScreen,
                         ::testing::Values(FullSizeCase{"exactly 80x25", 80, 25, 0, 0},
                                           FullSizeCase{"larger 100x30", 100, 30, 2, 10}),
                         testing_support::NamedByWhat{});

// Half blocks are the graphics screen scaled down: each cell's upper and lower colours are the
// average of the pixels they stand for. At 40x25 cells a half is 8x4 pixels; a pattern with two
// colours in each half shows an average taken over the wrong pixels.
TEST(HalfBlocks, AreTheGraphicsScreenScaledDown) {
  vga::Vga vga;
  vga.SetMode(vga::VideoMode::Graphics);
  constexpr int kColumns = 40, kRows = 25;
  const auto index = [](int x, int y) { return static_cast<std::uint8_t>(32 + (x / 8 * 7 + y / 4 * 3) % 200 + (x & 1)); };
  for (int y = 0; y < vga::kGraphicsHeight; ++y) {
    for (int x = 0; x < vga::kGraphicsWidth; ++x) vga.pixel(x, y) = index(x, y);
  }
  CellGrid grid(kColumns + 2, kRows + 1);
  HalfBlocks().Draw(vga, {1, 1, kColumns, kRows}, grid);

  const auto colour = [&](std::uint8_t i, int component) {
    const vga::Rgb6& v = vga.dac()[i];
    return vga::Expand6To8(component == 0 ? v.r : component == 1 ? v.g : v.b);
  };
  // Half of the pixels of a half are index(...), half index(...) + 1.
  const auto expected = [&](int x, int y) {
    const std::uint8_t even = index(x, y);
    std::uint8_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>((16 * colour(even, k) + 16 * colour(even + 1, k) + 16) / 32);
    return Rgb8{c[0], c[1], c[2]};
  };
  int wrong = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = grid.at(row + 1, column + 1);
      const bool same = cell.character == U'\u2580' && cell.foreground == expected(column * 8, row * 8) &&
                        cell.background == expected(column * 8, row * 8 + 4);
      if (!same && ++wrong <= 3) ADD_FAILURE() << "cell " << row << "," << column;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << kColumns * kRows << " cells";
  EXPECT_EQ(grid.at(0, 0).character, U' ') << "outside the picture";
}

}  // namespace
}  // namespace platform::hosts::terminal

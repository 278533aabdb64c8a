#include "platform/hosts/terminal/screen_layout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/hosts/terminal/chafa_picture.hpp"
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

TEST(TextScreen, TooSmallATerminalShowsTheTopLeftAndANote) {
  vga::Vga vga;
  vga.cell(0, 0) = vga::TextCell{'A', 0x07};
  vga.cell(18, 59) = vga::TextCell{'B', 0x07};
  vga.cell(19, 0) = vga::TextCell{'C', 0x07};
  CellGrid grid(60, 20);
  DrawTextScreen(vga, grid);
  EXPECT_EQ(grid.at(0, 0).character, U'A');
  EXPECT_EQ(grid.at(18, 59).character, U'B');
  EXPECT_EQ(RowText(grid, 19).find("smaller than 80x25"), 18u) << RowText(grid, 19);
}

// Half blocks are the graphics screen scaled down: each cell's upper and lower colours are
// those of the pixels it stands for. At 40x25 cells libchafa works on the screen's own 320x200
// pixels (8x8 a cell), so a pattern flat over each cell's halves leaves no doubt.
TEST(HalfBlocks, AreTheGraphicsScreenScaledDown) {
  vga::Vga vga;
  vga.SetMode(vga::VideoMode::Graphics);
  constexpr int kColumns = 40, kRows = 25;  // 8x8 pixels a cell, 8x4 a half
  for (int y = 0; y < vga::kGraphicsHeight; ++y) {
    for (int x = 0; x < vga::kGraphicsWidth; ++x) {
      vga.pixel(x, y) = static_cast<std::uint8_t>(32 + (x / 8 * 7 + y / 4 * 3) % 216);
    }
  }
  vga::RgbFrame frame;
  vga::Render(vga, frame);
  CellGrid grid(kColumns, kRows);
  ChafaPicture picture(PictureMode::HalfBlocks);
  picture.DrawCells(frame, {0, 0, kColumns, kRows}, grid);

  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &frame.rgb[static_cast<std::size_t>((y * frame.width + x) * 3)];
    return Rgb8{p[0], p[1], p[2]};
  };
  const auto near = [](Rgb8 a, Rgb8 b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
  };
  int wrong = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = grid.at(row, column);
      Rgb8 upper = cell.background, lower = cell.background;
      if (cell.character == U'\u2580') upper = cell.foreground;
      if (cell.character == U'\u2584') lower = cell.foreground;
      if (cell.character == U'\u2588') upper = lower = cell.foreground;
      const Rgb8 want_upper = pixel(column * 8, row * 8);
      const Rgb8 want_lower = pixel(column * 8, row * 8 + 4);
      if (!near(upper, want_upper) || !near(lower, want_lower)) {
        if (++wrong < 6) {
          ADD_FAILURE() << "cell " << row << "," << column << " char " << static_cast<int>(cell.character)
                        << " fg " << int(cell.foreground.r) << "/" << int(cell.foreground.g) << "/" << int(cell.foreground.b)
                        << " bg " << int(cell.background.r) << "/" << int(cell.background.g) << "/" << int(cell.background.b)
                        << " want " << int(want_upper.r) << "/" << int(want_upper.g) << "/" << int(want_upper.b)
                        << " and " << int(want_lower.r) << "/" << int(want_lower.g) << "/" << int(want_lower.b);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << kColumns * kRows << " cells";
}

}  // namespace
}  // namespace platform::hosts::terminal

// SPDX-License-Identifier: GPL-2.0-or-later
// The scene as the whole demo shows it: the driver's timing with the real services.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "scene/graphics_screen.hpp"
#include "support/whole_run.hpp"

namespace {

using platform::vga::VideoMode;
using scene_testing::RampStep;

// Forty characters, one for each text column. The test below reads indices 0 to 38, because its x
// stops before 312.
constexpr std::string_view kLineOne = "Hello everyone! This is my (Quillo3's)  ";

// Columns count from 1: column 3 covers x 16 to 23 in pixel rows 0 to 7. A space has no lit pixel,
// so it looks the same as a cell not yet typed.
bool CellLit(const platform::Pc& pc, int column) {
  for (int y = 0; y < 8; ++y)
    for (int x = 8 * (column - 1); x < 8 * column; ++x)
      if (pc.vga().pixel(x, y) != 0) return true;
  return false;
}

TEST(SceneRun, DropsPileUpAroundAnIntactBackdrop) {
  testing_support::WholeRun run("3 0 +40 q");
  bool looked = false;
  run.host.At(35, [&](platform::Pc& pc) {
    looked = true;
    int white = 0;
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(pc.vga().pixel(x, 8), 16 + RampStep(x)) << x;
      ASSERT_EQ(pc.vga().pixel(x, 175), 33 + RampStep(x)) << x;
      // Column 0 follows no tooth: (0 - 1) % 80 is -1 in C++, which would give a top of 81.
      if (x == 0) continue;
      const int p = (x - 1) % 80;
      // The band's edge is a wave of period 80 running between rows 40 and 80: x = 1 gives p = 0
      // and top 80, x = 41 gives p = 40 and top 40. The lower band ends at 182 - top, so at row
      // 102 and row 142 for these two columns.
      const int top = p < 40 ? 80 - p : p;
      for (int y = 9; y <= 174; ++y) {
        const int pixel = pc.vga().pixel(x, y);
        if (y >= top && y < 100) {
          ASSERT_EQ(pixel, 16 + RampStep(x - 1)) << x << ", " << y;
        } else if (y >= 100 && y <= 182 - top) {
          ASSERT_EQ(pixel, 33 + RampStep(x - 1)) << x << ", " << y;
        } else if (y < top) {
          ASSERT_TRUE(pixel == 0 || pixel == 15) << x << ", " << y << ": " << pixel;
          white += pixel == 15;
        } else {
          ASSERT_TRUE(pixel == 0 || pixel == 45) << x << ", " << y << ": " << pixel;
        }
      }
    }
    EXPECT_GT(white, 20) << "drops resting on the upper band";
  });
  EXPECT_EQ(run.Run(), 0);
  // A failed ASSERT leaves just the callback, and a callback that did not run would check nothing,
  // so the flag proves that the look took place.
  EXPECT_TRUE(looked);
}

TEST(SceneRun, LineOneIsReflectedAsTypedAndItsEraseLeavesRow176) {
  testing_support::WholeRun run("3 0 +30 q");
  int checks = 0;
  bool erased = false;
  std::array<int, 320> row_176{};
  bool line_shown = false;
  run.host.EveryRetrace([&](platform::Pc& pc) {
    // Frames are compared once colour 15 has reached 63, the most a 6-bit DAC component holds, and
    // until the first erase has been seen.
    if (erased || pc.vga().mode() != VideoMode::Graphics || pc.vga().dac()[15].r != 63) return;
    int typed = 0;
    for (int column = 1; column <= 40; ++column)
      if (CellLit(pc, column)) typed = column;
    // An empty top row also occurs before typing starts; line_shown tells the two apart.
    if (typed == 0 && line_shown) {
      // Just erased: rows 177.. are clear, row 176 only where a descender's block went.
      erased = true;
      for (int x = 0; x < 312; ++x) {
        const char ch = kLineOne[static_cast<std::size_t>(x / 8)];
        const bool descender = std::string_view("gjpqy").find(ch) != std::string_view::npos;
        EXPECT_EQ(pc.vga().pixel(x, 176), descender ? 0 : row_176[static_cast<std::size_t>(x)])
            << x;
        for (int y = 177; y <= 186; ++y) ASSERT_EQ(pc.vga().pixel(x, y), 0) << x << ", " << y;
      }
      return;
    }
    if (typed == 0) return;
    line_shown = true;
    // Every character of line 1 has an image, so slot c - 1 mirrors cell c.
    for (int column = 1; column < typed; ++column)
      for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s) {
          const bool printed = pc.vga().pixel(8 * (column - 1) + s, r) != 0;
          // The mirror is a half turn about the cell: column 1, s = 0, r = 0 lands on (7, 183),
          // and r = 7 lands on row 176.
          ASSERT_EQ(pc.vga().pixel(8 * (column - 1) + 7 - s, 183 - r), printed ? 45 : 0)
              << "column " << column << ", cell row " << r << ", pixel " << s;
        }
    // Overwritten at each retrace that shows text, so at the erase it holds the row as it last
    // stood.
    for (int x = 0; x < 320; ++x) row_176[static_cast<std::size_t>(x)] = pc.vga().pixel(x, 176);
    ++checks;
  });
  EXPECT_EQ(run.Run(), 0);
  EXPECT_GT(checks, 1000);
  EXPECT_TRUE(erased);
}

}  // namespace

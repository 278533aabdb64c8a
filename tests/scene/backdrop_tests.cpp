// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "scene/backdrop.hpp"
#include "scene/graphics_screen.hpp"

namespace {

using scene_testing::RampStep;

// Band ends by the closed forms, for columns 1..320.
int UpperTopEnd(int x) {
  // The edge repeats every 80 columns. It climbs from row 80 at column 1 to row 40 at column 41,
  // then goes down to row 79 at column 80.
  const int p = (x - 1) % 80;
  return p < 40 ? 80 - p : p;
}
int LowerBottomEnd(int x) {
  // The mirror image, 182 minus the upper end: column 41 gives 182 - 40 = 142.
  const int p = (x - 1) % 80;
  return p < 40 ? 102 + p : 182 - p;
}

// What the finished backdrop shows at (x, y).
int ExpectedBackdrop(int x, int y) {
  // The rules are tested first because they cover column 0 too. They count the ramp from column 0,
  // the bands from column 1, hence x here and x - 1 below.
  if (y == 8) return 16 + RampStep(x);
  if (y == 175) return 33 + RampStep(x);
  if (x == 0) return 0;
  if (y >= 100 && y <= LowerBottomEnd(x)) return 33 + RampStep(x - 1);  // drawn second
  if (y >= UpperTopEnd(x) && y < 100) return 16 + RampStep(x - 1);
  return 0;
}

class Backdrop : public scene_testing::GraphicsScreen {
 protected:
  // The order matters at row 100, where both bands draw and the lower one must win.
  Backdrop() {
    scene::DrawUpperWaveBand(screen);
    scene::DrawLowerWaveBand(screen);
    scene::DrawTopRule(screen);
    scene::DrawBottomRule(screen);
  }
  // The band ends as drawn: the first and last non-zero rows between the two rules.
  int DrawnTop(int x) const {
    // Rows 8 and 175 are left out because the rules would be found instead of the band. The search
    // works because band colours start at 16, so none is 0; an empty column gives -1.
    for (int y = 9; y <= 174; ++y)
      if (Pixel(x, y) != 0) return y;
    return -1;
  }
  int DrawnBottom(int x) const {
    for (int y = 174; y >= 9; --y)
      if (Pixel(x, y) != 0) return y;
    return -1;
  }
};

TEST_F(Backdrop, EveryPixelFollowsTheClosedForms) {
  int mismatches = 0;
  // Every mismatch is counted, but just the first ten are printed.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (Pixel(x, y) != ExpectedBackdrop(x, y) && ++mismatches <= 10)
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << Pixel(x, y) << ", expected "
                      << ExpectedBackdrop(x, y);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(Backdrop, BandEndsAddUpTo182InEveryColumn) {
  // Starts at 1 because column 0 has no band, and both searches would return -1 there.
  for (int x = 1; x < 320; ++x) {
    EXPECT_EQ(DrawnTop(x) + DrawnBottom(x), 182) << "column " << x;
    EXPECT_EQ(Pixel(x, 100), 33 + RampStep(x - 1)) << "horizon shows the lower band, column " << x;
  }
}

TEST_F(Backdrop, NamedColumns) {
  struct Case {
    int x, top, bottom, upper_colour, lower_colour;
  };
  // The shape repeats every 80 columns and the colours every 30. Column 80 has p = 79, so top 79,
  // and ramp step 30 - 19 = 11, so colours 27 and 44.
  for (const Case& c :
       {Case{1, 80, 102, 16, 33}, Case{16, 65, 117, 31, 48}, Case{31, 50, 132, 16, 33},
        Case{41, 40, 142, 26, 43}, Case{80, 79, 103, 27, 44}, Case{81, 80, 102, 26, 43},
        Case{301, 60, 122, 16, 33}, Case{319, 78, 104, 28, 45}}) {
    EXPECT_EQ(DrawnTop(c.x), c.top) << c.x;
    EXPECT_EQ(DrawnBottom(c.x), c.bottom) << c.x;
    EXPECT_EQ(Pixel(c.x, c.top), c.upper_colour) << c.x;
    EXPECT_EQ(Pixel(c.x, c.bottom), c.lower_colour) << c.x;
  }
}

TEST_F(Backdrop, RulesBounceThroughTheirRamps) {
  struct Case {
    int x, top_rule, bottom_rule;
  };
  // The ramp peaks at step 15 without repeating it: columns 15 and 16 give 31 and 30, and column
  // 30 is back at 16.
  for (const Case& c : {Case{0, 16, 33}, Case{1, 17, 34}, Case{15, 31, 48}, Case{16, 30, 47},
                        Case{30, 16, 33}, Case{45, 31, 48}, Case{319, 27, 44}}) {
    EXPECT_EQ(Pixel(c.x, 8), c.top_rule) << c.x;
    EXPECT_EQ(Pixel(c.x, 175), c.bottom_rule) << c.x;
  }
}

TEST_F(Backdrop, ColumnZeroHoldsOnlyTheRulePixels) {
  for (int y = 0; y < 200; ++y) {
    if (y == 8 || y == 175) continue;
    EXPECT_EQ(Pixel(0, y), 0) << y;
  }
}

}  // namespace

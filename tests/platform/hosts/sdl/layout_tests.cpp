// SPDX-License-Identifier: GPL-2.0-or-later
// The window's geometry: 4:3 placement, whole multiples, the default scale.
#include "platform/hosts/sdl/layout.hpp"

#include <gtest/gtest.h>

namespace {

using platform::hosts::Extent;
using platform::hosts::Placement;

// Checks the window's size arithmetic with tables of sizes and expected results, with no window
// opened. Fit4By3 places the picture in an output, WholeMultiple enlarges a frame by whole steps,
// and DefaultScale and ChooseWindowSize pick the window for the usable part of a screen. Each row
// stands alone, and a failure prints the sizes that caused it.
TEST(Layout, FourByThreeFillsOneSideAndCentresTheOther) {
  struct Case {
    Extent output;
    Placement expected;
  };
  // At 1920x1080 the height decides: 1080 * 4 / 3 = 1440 wide, with (1920 - 1440) / 2 = 240 to the
  // left. Fractions are cut off: 2560x1600 gives 2133 and 213.
  for (const Case& c : {Case{{640, 480}, {0, 0, 640, 480}},
                        Case{{1920, 1080}, {240, 0, 1440, 1080}},
                        Case{{800, 800}, {0, 100, 800, 600}},
                        Case{{1001, 750}, {0, 0, 1000, 750}},
                        Case{{2560, 1600}, {213, 0, 2133, 1600}}}) {
    EXPECT_EQ(platform::hosts::Fit4By3(c.output), c.expected)
        << c.output.width << "x" << c.output.height;
  }
}

TEST(Layout, WholeMultipleOnEachAxisNeverBelowOne) {
  struct Case {
    Extent frame, area, expected;
  };
  // The axes scale apart: 320x200 in 1440x1080 goes 4 times across and 5 times down. A frame
  // larger than the area keeps its own size.
  for (const Case& c : {Case{{320, 200}, {640, 480}, {640, 400}},
                        Case{{320, 200}, {1440, 1080}, {1280, 1000}},
                        Case{{720, 400}, {1440, 1080}, {1440, 800}},
                        Case{{720, 400}, {640, 480}, {720, 400}},
                        Case{{320, 200}, {100, 75}, {320, 200}}}) {
    EXPECT_EQ(platform::hosts::WholeMultiple(c.frame, c.area), c.expected)
        << c.area.width << "x" << c.area.height;
  }
}

TEST(Layout, DefaultScaleIsWhatFitsFromOneToTwo) {
  struct Case {
    Extent usable;
    int scale;
  };
  // Scale 2 needs 1280x960, so one pixel less in width gives 1, as does a height of 950.
  for (const Case& c : {Case{{3840, 2100}, 2}, Case{{1280, 960}, 2}, Case{{1279, 1000}, 1},
                        Case{{1920, 950}, 1}, Case{{600, 400}, 1}}) {
    EXPECT_EQ(platform::hosts::DefaultScale(c.usable), c.scale)
        << c.usable.width << "x" << c.usable.height;
  }
}

TEST(Layout, WindowSizeFitsTheScreen) {
  using platform::hosts::ChooseWindowSize;
  using platform::hosts::WindowSize;
  struct Case {
    int asked_scale;
    Extent usable;
    WindowSize window;
  };
  // An asked scale of 0 leaves the choice to the screen. The flag is set only when an asked scale
  // had to shrink: 3 wants 1920x1440, which 1280x1024 cannot hold.
  for (const Case& c : {Case{0, {1920, 1050}, {{1280, 960}, false}},
                        Case{0, {1280, 1024}, {{1280, 960}, false}},
                        Case{0, {1000, 700}, {{640, 480}, false}},
                        Case{0, {600, 400}, {{533, 400}, false}},   // not even 640x480: 4:3 inside
                        Case{3, {3840, 2100}, {{1920, 1440}, false}},
                        Case{3, {1280, 1024}, {{1280, 960}, true}},  // reduced, and said
                        Case{1, {600, 400}, {{533, 400}, true}},
                        Case{4, {0, 0}, {{2560, 1920}, false}}}) {  // no usable area known
    EXPECT_EQ(ChooseWindowSize(c.asked_scale, c.usable), c.window)
        << c.asked_scale << " on " << c.usable.width << "x" << c.usable.height;
  }
}

}  // namespace

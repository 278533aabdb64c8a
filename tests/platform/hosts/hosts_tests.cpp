// SPDX-License-Identifier: GPL-2.0-or-later
// What the faces share: typed text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/message_lines.hpp"
#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/text_keys.hpp"

namespace {

TEST(TextKeys, CharactersBecomeTheirCodePage437Codes) {
  using platform::Key;
  struct Case {
    const char* utf8;
    std::vector<Key> keys;
  };
  for (const Case& c : {Case{"q", {{'q', 0}}},
                        Case{"Q ", {{'Q', 0}, {' ', 0}}},
                        Case{"\xC3\xA9", {{0x82, 0}}},           // e acute
                        Case{"\xC2\xA3", {{0x9C, 0}}},           // pound sign
                        Case{"\xE2\x82\xAC", {}},                // euro: not in the code page
                        Case{"\x01\x7F", {}},                    // control characters
                        Case{"\xFF" "a\xC3", {{'a', 0}}}}) {     // broken sequences skipped
    EXPECT_EQ(platform::hosts::KeysForText(c.utf8), c.keys) << c.utf8;
  }
}

TEST(MessageLines, KeepTheirLinesAndBreakAtBlanksToFit) {
  struct Case {
    const char* text;
    std::size_t columns;
    std::vector<std::string> lines;
  };
  for (const Case& c : {Case{"saved a.png", 40, {"saved a.png"}},
                        Case{"one two three", 8, {"one two", "three"}},
                        Case{"unbroken-long-name", 8, {"unbroken", "-long-na", "me"}},
                        Case{"first\nsecond", 40, {"first", "second"}},
                        Case{"", 40, {}},
                        Case{"anything", 0, {}}}) {
    EXPECT_EQ(platform::hosts::MessageLines(c.text, c.columns), c.lines) << c.text;
  }
}

// A message drawn over the picture covers a box at the bottom left, and nothing above it.
TEST(ScreenImage, StampDrawsTheMessageInABoxAtTheBottom) {
  platform::vga::Vga vga;
  vga.SetMode(platform::vga::VideoMode::Graphics);
  platform::hosts::ScreenImage screen;
  screen.Update(vga);
  const std::vector<std::uint32_t> before = screen.image().pixels;
  platform::hosts::ScreenImage stamped = screen;
  stamped.Stamp("one\ntwo");
  const auto& image = stamped.image();
  const int box_top = image.height - 2 * 8 - 4;  // two lines of the 8x8 font, a margin of 2 around
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * image.width + x);
      const bool inside = y >= box_top && x < 3 * 8 + 4;
      if (!inside) {
        ASSERT_EQ(image.pixels[at], before[at]) << x << "," << y;
      }
    }
  }
  EXPECT_NE(image.pixels, before);
  EXPECT_EQ(screen.image().pixels, before) << "the run's own image is untouched";
}

// The inspector stamped over a copy of the picture at every present: in its box only what
// differs from the last stamp counts as changed (a digit of the clock), below it what the
// screen changed; the pixels are those of a stamp made afresh.
TEST(ScreenImage, StampedInspectorCountsAsChangedOnlyWhatDiffersFromTheLastStamp) {
  using platform::hosts::ScreenImage;
  platform::vga::Vga vga;
  vga.SetMode(platform::vga::VideoMode::Graphics);
  ScreenImage screen;
  screen.Update(vga);
  platform::hosts::Inspection inspection;
  inspection.lines = {"0:01.00", "two"};
  ScreenImage stamped;
  stamped.CopyPicture(screen);
  stamped.Stamp(inspection);
  const int width = stamped.image().width;
  constexpr int kBoxHeight = 2 * 8 + 4 + 2 + 3 * 2;  // two lines, the DAC strip and its marks, margins
  for (int y = 0; y < kBoxHeight; ++y) {
    ASSERT_EQ(stamped.changes().row(y).size(), 1u) << y;
    EXPECT_EQ(stamped.changes().row(y)[0], (platform::vga::ColumnSpan{0, width})) << "a first stamp, row " << y;
  }

  constexpr int kSceneRow = 150;
  vga.pixel(10, kSceneRow) = 15;
  ASSERT_TRUE(screen.Update(vga));
  inspection.lines[0] = "0:01.01";
  stamped.CopyPicture(screen);
  stamped.Stamp(inspection);
  ScreenImage afresh;
  afresh.CopyPicture(screen);
  afresh.Stamp(inspection);
  EXPECT_EQ(stamped.image().pixels, afresh.image().pixels);
  const int last_digit = 2 + 6 * 8;  // the margin, then six characters before it
  bool clock_changed = false;
  for (int y = 0; y < stamped.image().height; ++y) {
    const auto runs = stamped.changes().row(y);
    if (y == kSceneRow) {
      EXPECT_EQ(runs.size(), screen.changes().row(y).size()) << "the screen's change below the box";
    } else if (!runs.empty()) {
      ASSERT_LT(y, 2 + 8) << "only the clock's line changed";
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_GE(runs[0].begin, last_digit) << y;
      EXPECT_LE(runs[0].end, last_digit + 8) << y;
      clock_changed = true;
    }
  }
  EXPECT_TRUE(clock_changed);
}

}  // namespace

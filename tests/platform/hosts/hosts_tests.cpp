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

}  // namespace

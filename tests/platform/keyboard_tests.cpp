#include "platform/keyboard.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Keyboard, HoldsFifteenKeysAndDropsTheSixteenth) {
  platform::Keyboard keyboard;
  for (int i = 0; i < 16; ++i) keyboard.Press({static_cast<std::uint8_t>('a' + i), 0});
  EXPECT_EQ(keyboard.size(), 15);
  EXPECT_EQ(keyboard.presses(), 16u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.Take()->ascii, 'a' + i);
  EXPECT_FALSE(keyboard.Take().has_value());
}

}  // namespace

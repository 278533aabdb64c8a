// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/keyboard.hpp"

#include <gtest/gtest.h>

namespace {

// Distinct keys for checking order: 0 gives 'a', 25 gives 'z'.
platform::Key Letter(int i) { return {static_cast<std::uint8_t>('a' + i), 0}; }

TEST(Keyboard, HoldsFifteenKeysAndDropsTheSixteenth) {
  platform::Keyboard keyboard;
  for (int i = 0; i < 16; ++i) keyboard.Press(Letter(i));
  EXPECT_EQ(keyboard.size(), 15);
  // The dropped sixteenth key is missing from size() but still counted in presses().
  EXPECT_EQ(keyboard.presses(), 16u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.Take()->ascii, 'a' + i);
  EXPECT_FALSE(keyboard.Take().has_value());
  EXPECT_TRUE(keyboard.empty());
}

// Each round puts in and takes out 11 keys, 55 in all, so the start of the queue moves past the
// end of a ring this small several times, at different offsets.
TEST(Keyboard, KeepsTypingOrderAcrossTheEndOfItsRing) {
  platform::Keyboard keyboard;
  int next_in = 0, next_out = 0;
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 11; ++i) keyboard.Press(Letter(next_in++ % 26));
    for (int i = 0; i < 11; ++i) ASSERT_EQ(keyboard.Take(), Letter(next_out++ % 26)) << "round " << round;
  }
  EXPECT_TRUE(keyboard.empty());
}

TEST(Keyboard, RoomFreedByTakingAcceptsKeysAgain) {
  platform::Keyboard keyboard;
  for (int i = 0; i < 15; ++i) keyboard.Press(Letter(i));
  // This key must not turn up later: F1, pressed once there is room, has to follow directly after
  // the 14 letters left.
  keyboard.Press(Letter(20));  // dropped
  ASSERT_EQ(keyboard.Take(), Letter(0));
  keyboard.Press(platform::Extended(platform::scan::kF1));
  EXPECT_EQ(keyboard.size(), 15);
  for (int i = 1; i < 15; ++i) ASSERT_EQ(keyboard.Take(), Letter(i));
  EXPECT_EQ(keyboard.Take(), platform::Extended(platform::scan::kF1));
  // 15 letters, the dropped one and F1 make 17 presses.
  EXPECT_EQ(keyboard.presses(), 17u);
}

}  // namespace

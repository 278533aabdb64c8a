// SPDX-License-Identifier: GPL-2.0-or-later
// Real-time pacing, on a clock the test moves itself.
#include "platform/hosts/run/wall_pacer.hpp"

#include <gtest/gtest.h>

namespace {

using platform::hosts::WallPacer;
using std::chrono::milliseconds;

TEST(WallPacer, WaitsForVirtualTimeAndCarriesOnAfterFallingFarBehind) {
  WallPacer pacer;
  const WallPacer::Clock::time_point start{};
  const auto ms = [](int n) { return std::int64_t{n} * 1'000'000; };
  EXPECT_EQ(pacer.Ahead(ms(0), start), milliseconds(0)) << "the first moment sets the reference";
  EXPECT_EQ(pacer.Ahead(ms(40), start + milliseconds(10)), milliseconds(30));
  EXPECT_EQ(pacer.Ahead(ms(40), start + milliseconds(50)), milliseconds(0)) << "late: no wait";
  // 200 ms behind is caught up by not waiting; 300 ms behind moves the reference instead.
  EXPECT_EQ(pacer.Ahead(ms(100), start + milliseconds(300)), milliseconds(0));
  EXPECT_EQ(pacer.Ahead(ms(120), start + milliseconds(300)), milliseconds(0));
  EXPECT_EQ(pacer.Ahead(ms(150), start + milliseconds(450)), milliseconds(0));
  EXPECT_EQ(pacer.wall_at_zero(), start + milliseconds(300)) << "carried on from where it was";
  EXPECT_EQ(pacer.Ahead(ms(170), start + milliseconds(460)), milliseconds(10));
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/random.hpp"

namespace {

using platform::MachineClass;
using platform::VirtualClock;

// Checks the virtual clock's costs, its time of day and its tick lengths, then the random
// generator's reseeding and spread. The clock stands still until AdvanceTo is called, so exact
// values can be expected. Time is in nanoseconds and the day in timer ticks of 65536 / 1193182 s,
// about 54.9 ms or 18.2 a second.
constexpr double kTickSeconds = 65536.0 / 1193182.0;
constexpr std::int64_t kTicksPerDay = 0x1800B0;  // the BIOS count at midnight

TEST(VirtualClock, CostsFollowTheMachineClass) {
  struct Case {
    MachineClass machine;
    std::int64_t spin_ns, service_ns;
  };
  for (const Case c : {Case{MachineClass::slow, 800, 80'000}, Case{MachineClass::i486, 400, 40'000},
                       Case{MachineClass::P60, 200, 20'000}, Case{MachineClass::fast, 100, 10'000}}) {
    VirtualClock clock;
    clock.SetMachine(c.machine);
    EXPECT_EQ(clock.SpinCost(1000), 1000 * c.spin_ns);
    EXPECT_EQ(clock.ServiceCost(3), 3 * c.service_ns);
  }
  EXPECT_EQ(VirtualClock{}.machine(), MachineClass::P60) << "before the question is answered";
}

TEST(VirtualClock, TimeOfDayCountsWholeTimerTicks) {
  struct Case {
    double start_s;
    std::int64_t now_ns;
    std::int64_t ticks;
  };
  // Times just short of a tick and just past it are used, since a whole tick cut down to
  // nanoseconds could fall on either side.
  const auto tick_ns = [](double ticks) { return static_cast<std::int64_t>(ticks * kTickSeconds * 1e9); };
  // An hour is 65,543.4 ticks and counts as 65,543. The count goes back to 0 at 1,573,040 ticks,
  // about 0.15 s before 86,400 s: a start at 86,399.8 s is still the last tick, one at 86,399.9 s
  // is already 0, and a second later the count is 19.
  for (const Case c : {Case{0, 0, 0}, Case{0, tick_ns(0.999), 0}, Case{0, tick_ns(1.001), 1},
                       Case{0, 1'000'000'000, 18}, Case{1.0, 0, 18}, Case{3600, 0, 65543},
                       Case{12 * 3600, 0, 786521}, Case{3600, 500'000'000, 65552},
                       Case{86'399.8, 0, kTicksPerDay - 1}, Case{86'399.9, 0, 0}, Case{86'399.9, 1'000'000'000, 19}}) {
    VirtualClock clock;
    clock.SetStartTimeOfDay(c.start_s);
    clock.AdvanceTo(c.now_ns);
    EXPECT_EQ(clock.TimeOfDayTicks(), c.ticks) << "start " << c.start_s << " s, now " << c.now_ns << " ns";
  }
}

TEST(VirtualClock, TicksLastOneEighteenPointTwoOfASecond) {
  EXPECT_EQ(VirtualClock::AfterTicks(0, 0), 0);
  // The length is rounded up to a whole nanosecond, so that a wait of 18 ticks, about 0.989 s,
  // never ends before the last tick is over.
  EXPECT_EQ(VirtualClock::AfterTicks(0, 18), static_cast<std::int64_t>(std::ceil(18 * kTickSeconds * 1e9)));
  EXPECT_EQ(VirtualClock::AfterTicks(5'000, 1) - 5'000, VirtualClock::AfterTicks(0, 1));
  EXPECT_NEAR(static_cast<double>(VirtualClock::AfterTicks(0, 36)) / 1e9, 1.977, 0.001);
}

TEST(VirtualClock, OnlyMovesForward) {
  VirtualClock clock;
  clock.AdvanceTo(100);
  // An earlier time is ignored, not an error.
  clock.AdvanceTo(50);
  EXPECT_EQ(clock.now_ns(), 100);
}

TEST(Random, ReseedingTwiceWithTheSameValueGivesNewNumbers) {
  for (const std::int64_t seed : {0, 1, 65543, -7}) {
    platform::Random random;
    random.Reseed(seed);
    const float first = random.NextFraction();
    // Reseeding has to mix the seed with the state left by the numbers before; a plain overwrite
    // would repeat the first number.
    random.Reseed(seed);
    const float second = random.NextFraction();
    EXPECT_NE(first, second) << "seed " << seed;
  }
}

TEST(Random, SameHistoryGivesTheSameNumbers) {
  platform::Random a, b;
  a.Reseed(42);
  b.Reseed(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextFraction(), b.NextFraction());
}

TEST(Random, FractionsSpreadOverZeroToOne) {
  platform::Random random;
  random.Reseed(3);
  constexpr int kDraws = 100'000;
  double sum = 0;
  int low = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float f = random.NextFraction();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    sum += f;
    // The comparison adds 1 or 0, so about 10,000 of the 100,000 draws should count; 9,000 to
    // 11,000 pass.
    low += f < 0.1f;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  EXPECT_NEAR(static_cast<double>(low) / kDraws, 0.1, 0.01);
}

}  // namespace

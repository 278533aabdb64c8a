// SPDX-License-Identifier: GPL-2.0-or-later
// How many of a second's 70 retraces reach the display, for displays of several rates.
#include "platform/hosts/run/present_gate.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.hpp"

namespace {

using platform::hosts::PresentGate;

// Drives a PresentGate with times the tests pick and checks which retraces it lets through. The
// helper walks one second of 70 retraces and counts the yeses. The gate keeps its schedule between
// calls, so a second call has to start where the first one ended.
int PicturesInOneSecond(PresentGate& gate, std::int64_t first_retrace = 0) {
  int sent = 0;
  for (std::int64_t n = first_retrace; n < first_retrace + platform::kRetraceHz; ++n) {
    // Multiplying before dividing keeps the rounding from adding up: retrace 70 lands on exactly 1
    // s.
    sent += gate.Due(n * platform::kNsPerSecond / platform::kRetraceHz) ? 1 : 0;
  }
  return sent;
}

TEST(PresentGate, SendsAsManyPicturesAsTheDisplayShowsAndNoMoreThanTheRetraces) {
  const struct {
    int refresh_hz;
    int pictures;
  } cases[] = {
      {60, 60}, {0, 60},  // a display that does not say is taken to be 60 Hz
      {50, 50}, {30, 30}, {70, 70}, {75, 70}, {144, 70},
  };
  for (const auto& c : cases) {
    PresentGate gate(c.refresh_hz);
    EXPECT_EQ(PicturesInOneSecond(gate), c.pictures) << c.refresh_hz << " Hz, first second";
    EXPECT_EQ(PicturesInOneSecond(gate, platform::kRetraceHz), c.pictures) << c.refresh_hz << " Hz, next second";
  }
}

TEST(PresentGate, AfterAStallTheNextRetraceIsShownAndTheScheduleStartsAgain) {
  PresentGate gate(60);
  const std::int64_t ms = 1'000'000;
  EXPECT_TRUE(gate.Due(0));
  EXPECT_FALSE(gate.Due(10 * ms));
  // A 60 Hz period is 16.7 ms, so with the schedule restarted at 500 ms, 510 is too early and 517
  // is due.
  EXPECT_TRUE(gate.Due(500 * ms)) << "long after: shown at once";
  EXPECT_FALSE(gate.Due(510 * ms)) << "no burst to catch up";
  EXPECT_TRUE(gate.Due(517 * ms));
}

TEST(PresentGate, ANewRateTakesEffect) {
  PresentGate gate(30);
  EXPECT_EQ(PicturesInOneSecond(gate), 30);
  gate.SetRefreshRate(144);
  // At 144 Hz a period is 6.9 ms, shorter than the 14.3 ms between retraces, so each retrace is
  // due.
  EXPECT_EQ(PicturesInOneSecond(gate, platform::kRetraceHz), 70);
}

}  // namespace

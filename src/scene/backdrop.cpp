// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/backdrop.hpp"

#include <cstdint>

#include "scene/colour_bounce.hpp"

namespace scene {

namespace {

constexpr std::int16_t kHorizon = 100;
constexpr std::int16_t kTopRuleRow = 8;
constexpr std::int16_t kBottomRuleRow = 175;
constexpr std::int16_t kLastColumn = 320;  // one past the edge; the display clips it
constexpr int kPeriods = 4;
constexpr int kHalfPeriod = 40;

// One vertical line per column from the horizon to a zigzag end; `away` is the step (-1 up,
// +1 down) that takes the end away from the horizon in the first half of each period.
void DrawWaveBand(display::Display& screen, Ramp ramp, std::int16_t end, std::int16_t away) {
  std::int16_t x = 1;
  std::int16_t colour = ramp.low;
  Direction direction = Direction::Up;
  for (int period = 1; period <= kPeriods; ++period) {
    for (int n = 1; n <= kHalfPeriod; ++n) {
      screen.DrawLine(x, kHorizon, x, end, colour);
      ++x;
      end = static_cast<std::int16_t>(end + away);
      BounceColour(colour, direction, ramp);
    }
    for (int n = 1; n <= kHalfPeriod; ++n) {
      screen.DrawLine(x, kHorizon, x, end, colour);
      ++x;
      end = static_cast<std::int16_t>(end - away);
      BounceColour(colour, direction, ramp);
    }
  }
}

void DrawRule(display::Display& screen, Ramp ramp, std::int16_t row) {
  std::int16_t colour = ramp.low;
  Direction direction = Direction::Up;
  for (std::int16_t x = 0; x <= kLastColumn; ++x) {
    screen.PlotPixel(x, row, colour);
    BounceColour(colour, direction, ramp);
  }
}

}  // namespace

void DrawUpperWaveBand(display::Display& screen) {
  DrawWaveBand(screen, kGreyRamp, 80, -1);
}

void DrawLowerWaveBand(display::Display& screen) {
  DrawWaveBand(screen, kBlueGreyRamp, 102, +1);
}

void DrawTopRule(display::Display& screen) {
  DrawRule(screen, kGreyRamp, kTopRuleRow);
}

void DrawBottomRule(display::Display& screen) {
  DrawRule(screen, kBlueGreyRamp, kBottomRuleRow);
}

}  // namespace scene

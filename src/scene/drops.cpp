// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/drops.hpp"

#include <cmath>
#include <cstdint>

namespace scene {

namespace {

constexpr std::int16_t kFallStartRow = 9;                    // just under the top rule
constexpr std::int16_t kRiseStartRow = kFallStartRow + 165;  // just above the bottom rule
constexpr std::int16_t kFallColour = 15;
constexpr std::int16_t kRiseColour = 45;
constexpr std::int16_t kEraseColour = 0;
constexpr float kColumns = 320.0f;

// A whole number from 1 to 320; 320 lies one past the edge, and such a pair lands at once.
std::int16_t NewColumn(display::Display& screen) {
  return static_cast<std::int16_t>(std::floor(screen.RandomFraction() * kColumns) + 1.0f);
}

void PlacePair(DropTables& drops, int k, std::int16_t x) {
  drops.FallX[k] = x;
  drops.FallY[k] = kFallStartRow;
  drops.RiseX[k] = x;
  drops.RiseY[k] = kRiseStartRow;
}

}  // namespace

void SeedDrops(display::Display& screen, DropTables& drops) {
  screen.SeedRandomFromClock();
  for (int k = 1; k <= kDropPairs; ++k) {
    PlacePair(drops, k, NewColumn(screen));
    screen.PlotPixel(drops.FallX[k], drops.FallY[k], kFallColour);
    screen.PlotPixel(drops.RiseX[k], drops.RiseY[k], kRiseColour);
  }
  drops.DropCursor = 1;
}

void DropStep(display::Display& screen, DropTables& drops) {
  const int k = drops.DropCursor;
  screen.PlotPixel(drops.FallX[k], drops.FallY[k], kEraseColour);
  screen.PlotPixel(drops.RiseX[k], drops.RiseY[k], kEraseColour);
  ++drops.FallY[k];
  --drops.RiseY[k];

  // Anything but 0 is solid, even the black-looking ramp ends and the -1 past the edge.
  if (screen.ReadPixel(drops.FallX[k], drops.FallY[k]) != 0) {
    --drops.FallY[k];
    screen.PlotPixel(drops.FallX[k], drops.FallY[k], kFallColour);
    screen.PlotPixel(drops.RiseX[k], drops.RiseY[k], kRiseColour);
    RespawnDrop(screen, drops);
  }

  screen.PlotPixel(drops.FallX[k], drops.FallY[k], kFallColour);
  screen.PlotPixel(drops.RiseX[k], drops.RiseY[k], kRiseColour);
  ++drops.DropCursor;
  if (drops.DropCursor > kDropPairs) drops.DropCursor = 1;
}

void RespawnDrop(display::Display& screen, DropTables& drops) {
  screen.SeedRandomFromClock();
  PlacePair(drops, drops.DropCursor, NewColumn(screen));
}

}  // namespace scene

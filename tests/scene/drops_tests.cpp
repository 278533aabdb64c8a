// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/clock.hpp"
#include "scene/backdrop.hpp"
#include "scene/drops.hpp"
#include "scene/graphics_screen.hpp"

namespace {

using scene::DropTables;
using scene::kDropPairs;

// Shortly after the start of a timer tick, so a whole seeding falls within one tick.
const double kStartOfTick_s = (1'000'000.0 + 0.02) / platform::kTimerHz;

struct Landing {
  int fall_row;
  int rise_row;
};

class Drops : public scene_testing::GraphicsScreen {
 protected:
  Drops() : GraphicsScreen(kStartOfTick_s) {}

  void DrawBackdrop() {
    scene::DrawUpperWaveBand(screen);
    scene::DrawLowerWaveBand(screen);
    scene::DrawTopRule(screen);
    scene::DrawBottomRule(screen);
  }

  // Places pair 1 at the top of column x, drawn as a new pair is.
  void PlacePairOne(std::int16_t x) {
    drops.FallX[1] = x;
    drops.FallY[1] = 9;
    drops.RiseX[1] = x;
    drops.RiseY[1] = 174;
    screen.PlotPixel(x, 9, 15);
    screen.PlotPixel(x, 174, 45);
  }

  // Moves pair 1 alone, from the top of column x, until it lands. The new pair that the landing
  // places elsewhere is wiped off again, so landings in one column can be stacked.
  Landing LandInColumn(std::int16_t x) {
    PlacePairOne(x);
    for (int step = 0; step < 400; ++step) {
      const int fall = drops.FallY[1];
      const int rise = drops.RiseY[1];
      const auto before = pc.vga().pixels();
      drops.DropCursor = 1;
      scene::DropStep(screen, drops);
      if (drops.FallY[1] == fall + 1) continue;
      const int new_x = drops.FallX[1];
      // What the landing alone left there: in column x its resting pixels and the erased rise.
      const auto landed = [&](int y) {
        if (new_x == x && y == fall) return 15;
        if (new_x == x && y == rise - 1) return 45;
        if (new_x == x && y == rise) return 0;
        return static_cast<int>(before[static_cast<std::size_t>(y * 320 + new_x)]);
      };
      if (new_x < 320) {
        SetPixel(new_x, 9, landed(9));
        SetPixel(new_x, 174, landed(174));
      }
      return {fall, rise - 1};
    }
    ADD_FAILURE() << "no landing in column " << x;
    return {};
  }

  DropTables drops;
};

// Columns as a new placement computes them: floor(RandomFraction() * 320) + 1.
std::int16_t ColumnOf(float fraction) {
  return static_cast<std::int16_t>(std::floor(fraction * 320.0f) + 1.0f);
}

TEST_F(Drops, SeedingDrawsAllPairsAtTheirStartRows) {
  DrawBackdrop();
  scene::SeedDrops(screen, drops);
  EXPECT_EQ(drops.DropCursor, 1);
  for (int k = 1; k <= kDropPairs; ++k) {
    const int x = drops.FallX[k];
    ASSERT_GE(x, 1) << k;
    ASSERT_LE(x, 320) << k;
    EXPECT_EQ(drops.RiseX[k], x) << k;
    EXPECT_EQ(drops.FallY[k], 9) << k;
    EXPECT_EQ(drops.RiseY[k], 174) << k;
    if (x == 320) continue;
    EXPECT_EQ(Pixel(x, 9), 15) << k;
    EXPECT_EQ(Pixel(x, 174), 45) << k;
  }
}

TEST_F(Drops, SeedingAndEveryRespawnSeedFromTheClock) {
  scene::SeedDrops(screen, drops);
  const auto seeded = pc.vga().pixels();
  drops.DropCursor = 7;
  scene::RespawnDrop(screen, drops);
  ASSERT_EQ(pc.TimeOfDayTicks(),
            static_cast<std::int64_t>(std::floor(kStartOfTick_s * platform::kTimerHz)))
      << "the placements must share one tick for this comparison";

  // The same placements made by hand on a twin PC at the same time of day: one seed for the
  // twenty, and one more for the respawn.
  testing_support::TestPc twin_pc(testing_support::kBuiltDataFolder, "", kStartOfTick_s);
  display::Display twin(twin_pc.pc);
  twin.SeedRandomFromClock();
  std::vector<std::int16_t> columns;
  for (int k = 1; k <= kDropPairs; ++k) columns.push_back(ColumnOf(twin.RandomFraction()));
  testing_support::TestPc unseeded_pc(testing_support::kBuiltDataFolder, "", kStartOfTick_s);
  display::Display unseeded(unseeded_pc.pc);
  unseeded.SeedRandomFromClock();
  for (int k = 1; k <= kDropPairs; ++k) unseeded.RandomFraction();
  const std::int16_t without_reseed = ColumnOf(unseeded.RandomFraction());
  twin.SeedRandomFromClock();
  const std::int16_t respawned = ColumnOf(twin.RandomFraction());
  ASSERT_NE(respawned, without_reseed) << "the two ways must be told apart";

  for (int k = 1; k <= kDropPairs; ++k) {
    if (k == 7) continue;
    EXPECT_EQ(drops.FallX[k], columns[static_cast<std::size_t>(k - 1)]) << "pair " << k;
  }
  EXPECT_EQ(drops.FallX[7], respawned);
  EXPECT_EQ(drops.RiseX[7], respawned);
  EXPECT_EQ(drops.FallY[7], 9);
  EXPECT_EQ(drops.RiseY[7], 174);
  EXPECT_EQ(pc.vga().pixels(), seeded) << "a respawn draws nothing";
}

TEST_F(Drops, PairsMoveInTurnOnePerStep) {
  DrawBackdrop();
  scene::SeedDrops(screen, drops);
  const DropTables seeded = drops;
  // A pair lands on its first step past the edge, or on an earlier pair of its column that has
  // just moved down a row.
  const auto lands_at_once = [&](int k) {
    if (seeded.FallX[k] == 320) return true;
    for (int j = 1; j < k; ++j)
      if (seeded.FallX[j] == seeded.FallX[k]) return true;
    return false;
  };
  for (int step = 1; step <= kDropPairs; ++step) {
    scene::DropStep(screen, drops);
    EXPECT_EQ(drops.DropCursor, step == kDropPairs ? 1 : step + 1);
    if (lands_at_once(step)) {
      EXPECT_EQ(drops.FallY[step], 9) << "placed again, step " << step;
      EXPECT_EQ(drops.RiseY[step], 174) << "placed again, step " << step;
      continue;
    }
    for (int k = 1; k <= kDropPairs; ++k) {
      if (k <= step && lands_at_once(k)) continue;
      const bool moved = k <= step;
      EXPECT_EQ(drops.FallY[k], moved ? 10 : 9) << "step " << step << ", pair " << k;
      EXPECT_EQ(drops.RiseY[k], moved ? 173 : 174) << "step " << step << ", pair " << k;
    }
    const int x = drops.FallX[step];
    if (x < 320) {
      EXPECT_EQ(Pixel(x, 10), 15) << step;
      EXPECT_EQ(Pixel(x, 173), 45) << step;
    }
  }
}

TEST_F(Drops, FallingAndRisingRowsAlwaysAddUpTo183) {
  DrawBackdrop();
  scene::SeedDrops(screen, drops);
  for (int step = 0; step < 20'000; ++step) {
    scene::DropStep(screen, drops);
    for (int k = 1; k <= kDropPairs; ++k) {
      ASSERT_EQ(drops.FallY[k] + drops.RiseY[k], 183) << "step " << step << ", pair " << k;
      ASSERT_EQ(drops.FallX[k], drops.RiseX[k]) << "step " << step << ", pair " << k;
    }
  }
}

TEST_F(Drops, PilesGrowMirroredAboutRow91) {
  DrawBackdrop();
  for (int column : {1, 2, 41, 80, 81, 157, 319}) {
    const auto x = static_cast<std::int16_t>(column);
    const int top = [&] {
      for (int y = 9;; ++y)
        if (Pixel(x, y) != 0) return y;
    }();
    for (int n = 1; n <= 3; ++n) {
      const Landing landing = LandInColumn(x);
      EXPECT_EQ(landing.fall_row, top - n) << "column " << x << ", landing " << n;
      EXPECT_EQ(landing.rise_row, 182 - landing.fall_row) << "column " << x << ", landing " << n;
      EXPECT_EQ(drops.FallY[1], 9);
      EXPECT_EQ(drops.RiseY[1], 174);
    }
    // The resting pixels, and nothing else in the drop area outside the backdrop's bands.
    for (int r = 9; r <= 91; ++r) {
      const bool white = Pixel(x, r) == 15;
      EXPECT_EQ(white, r >= top - 3 && r < top) << "column " << x << ", row " << r;
      if (white) {
        EXPECT_EQ(Pixel(x, 182 - r), 45) << "column " << x << ", row " << 182 - r;
      }
    }
    for (int r = 182 - top + 1; r <= 174; ++r)
      EXPECT_EQ(Pixel(x, r) == 45, r <= 185 - top) << "column " << x << ", row " << r;
  }
}

TEST_F(Drops, AnyNonZeroColourStopsAFallingDrop) {
  // 16 and 33 show black in the demo's palette but are not colour 0.
  for (int colour : {16, 33, 15, 45, 1, 255}) {
    screen.ClearScreen();
    SetPixel(100, 60, colour);
    const Landing landing = LandInColumn(100);
    EXPECT_EQ(landing.fall_row, 59) << colour;
    EXPECT_EQ(landing.rise_row, 123) << colour;
    EXPECT_EQ(Pixel(100, 59), 15) << colour;
    EXPECT_EQ(Pixel(100, 123), 45) << colour;
    EXPECT_EQ(Pixel(100, 60), colour) << "the landing leaves what it landed on";
  }
}

TEST_F(Drops, ColourZeroIsEmptyDownToTheScreenEdge) {
  // Nothing in the way: the read below the last row gives -1, which counts as solid.
  const Landing landing = LandInColumn(200);
  EXPECT_EQ(landing.fall_row, 199);
  EXPECT_EQ(Pixel(200, 199), 15);
  for (int y = 0; y < 199; ++y) EXPECT_EQ(Pixel(200, y), 0) << y;
}

TEST_F(Drops, APairPastTheRightEdgeLandsAtOnce) {
  DrawBackdrop();
  const auto before = pc.vga().pixels();
  PlacePairOne(320);
  drops.DropCursor = 1;
  scene::DropStep(screen, drops);
  EXPECT_EQ(drops.DropCursor, 2);
  EXPECT_EQ(drops.FallY[1], 9) << "placed again";
  EXPECT_EQ(drops.RiseY[1], 174);
  const int x = drops.FallX[1];
  for (int y = 0; y < 200; ++y)
    for (int column = 0; column < 320; ++column) {
      int expected = before[y * 320 + column];
      if (column == x && y == 9) expected = 15;
      if (column == x && y == 174) expected = 45;
      ASSERT_EQ(Pixel(column, y), expected) << "(" << column << ", " << y << ")";
    }
}

TEST_F(Drops, AFullColumnStaysAsItIs) {
  DrawBackdrop();
  constexpr std::int16_t x = 41;  // the band's highest point, so the shortest pile
  for (int expected_row = 39; expected_row >= 9; --expected_row) {
    const Landing landing = LandInColumn(x);
    ASSERT_EQ(landing.fall_row, expected_row);
    ASSERT_EQ(landing.rise_row, 182 - expected_row);
  }
  std::vector<int> column;
  for (int y = 0; y < 200; ++y) column.push_back(Pixel(x, y));

  const Landing landing = LandInColumn(x);
  EXPECT_EQ(landing.fall_row, 9) << "lands on its first step";
  EXPECT_EQ(landing.rise_row, 173);
  for (int y = 0; y < 200; ++y) EXPECT_EQ(Pixel(x, y), column[static_cast<std::size_t>(y)]) << y;
}

}  // namespace

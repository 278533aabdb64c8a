// SPDX-License-Identifier: GPL-2.0-or-later
// The credits as the whole demo shows them, after the scene's quit fade and the stopped music.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "platform/vga/fonts.hpp"
#include "credits/credits_screen.hpp"
#include "support/whole_run.hpp"

namespace {

using credits_testing::kLines;
using credits_testing::Line;

// Row and column count from 1, so cell (6, 10) covers x 72..79 and y 40..47. A single non-zero
// pixel is enough.
bool CellLit(const platform::Pc& pc, int row, int column) {
  for (int y = 8 * (row - 1); y < 8 * row; ++y)
    for (int x = 8 * (column - 1); x < 8 * column; ++x)
      if (pc.vga().pixel(x, y) != 0) return true;
  return false;
}

TEST(CreditsRun, TheLastPauseShowsAllSixLinesLit) {
  testing_support::WholeRun run("3 0 +5 q");
  bool seen = false;
  run.host.EveryRetrace([&](platform::Pc& pc) {
    // Cell (6, 10) is where the first letter of the sixth line lands, so nothing is checked until
    // that line has been printed.
    if (seen || pc.vga().mode() != platform::vga::VideoMode::Graphics || !CellLit(pc, 6, 10))
      return;
    for (int index = 1; index <= 39; ++index)
      if (pc.vga().dac()[static_cast<std::size_t>(index)].r < 57) return;  // still glowing
    // Set before the checks: a failing ASSERT leaves only this callback, and later retraces would
    // otherwise repeat the comparison.
    seen = true;
    for (const Line& line : kLines)
      for (std::size_t k = 1; k <= line.text.size(); ++k) {
        const auto shape =
            platform::vga::fonts::Glyph8x8(static_cast<std::uint8_t>(line.text[k - 1]));
        // Both the column and k count from 1, hence the 2: column 10 with k = 1 gives x 72.
        const int left = 8 * (line.column + static_cast<int>(k) - 2);
        for (int r = 0; r < 8; ++r)
          for (int s = 0; s < 8; ++s) {
            const bool lit = (shape[static_cast<std::size_t>(r)] & (0x80 >> s)) != 0;
            ASSERT_EQ(pc.vga().pixel(left + s, 8 * (line.row - 1) + r),
                      lit ? static_cast<int>(k) : 0)
                << "'" << line.text << "' character " << k;
          }
      }
    EXPECT_EQ(pc.vga().dac()[40], (platform::vga::Rgb6{0, 0, 0}));
  });
  EXPECT_EQ(run.Run(), 0);
  // Without this the test would pass even if the awaited moment never came.
  EXPECT_TRUE(seen);
}

}  // namespace

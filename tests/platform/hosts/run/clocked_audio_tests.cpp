// SPDX-License-Identifier: GPL-2.0-or-later
// The music on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/run/clocked_audio.hpp"
#include "support/counting_source.hpp"

namespace {

using testing_support::CountingSource;

TEST(ClockedAudio, RendersExactlyTheFramesDueByVirtualTime) {
  struct Case {
    int rate_hz;
    int channels;
    std::int64_t start_ns;
  };
  for (const Case& c : {Case{44'100, 2, 0}, Case{22'000, 1, 0}, Case{8'000, 2, 123'456'789}}) {
    CountingSource source(c.channels);
    platform::hosts::ClockedAudio audio({c.rate_hz, c.channels}, source, nullptr, c.start_ns);
    // Retrace times of virtual seconds 0..3 (k / 70 s, rounded down to whole nanoseconds).
    std::int64_t now_ns = 0;
    for (std::int64_t k = 1; k <= 3 * 70; ++k) {
      now_ns = k * 1'000'000'000 / 70;
      if (now_ns >= c.start_ns) audio.CatchUp(now_ns);
    }
    const auto due = [&](std::int64_t ns) {
      return ns * c.rate_hz / 1'000'000'000;  // floor; small enough not to overflow here
    };
    EXPECT_EQ(source.frames, due(now_ns) - due(c.start_ns)) << c.rate_hz;
    EXPECT_EQ(source.samples, source.frames * c.channels);
    EXPECT_EQ(audio.frames_rendered(), source.frames);
  }
}

TEST(ClockedAudio, FramesDueStayExactAfterDaysOfVirtualTime) {
  const std::int64_t week_ns = std::int64_t{7} * 86'400 * 1'000'000'000 + 999'999'999;
  EXPECT_EQ(platform::hosts::ClockedAudio::FramesDue(week_ns, 44'100),
            std::int64_t{7} * 86'400 * 44'100 + 44'099);
}

}  // namespace

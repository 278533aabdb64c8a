// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: the mix on the virtual clock.
#include "platform/hosts/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include "support/counting_source.hpp"
#include "support/test_host.hpp"

namespace {

using testing_support::CountingSource;

// Advances a PC on the headless host by whole virtual seconds and compares the frames a counting
// source was asked for with exact totals.
TEST(HeadlessHost, FeedsTheStreamAtEachRetraceUntilItCloses) {
  testing_support::RecordingReporter reporter;
  platform::hosts::HeadlessHost host({}, reporter);
  platform::Pc pc(host, ".");
  CountingSource source(2);
  {
    const auto stream = host.OpenAudio({44'100, 2}, source);
    ASSERT_NE(stream, nullptr);
    pc.Advance(2 * platform::kNsPerSecond);
    EXPECT_EQ(source.frames, 2 * 44'100);
    // One call at each of 70 retraces a second: 140 calls for 88,200 frames, 630 a call.
    EXPECT_EQ(source.calls, 2 * 70);
  }
  // The stream was destroyed at the brace above, so the count must stay at 88,200.
  pc.Advance(platform::kNsPerSecond);
  EXPECT_EQ(source.frames, 2 * 44'100) << "rendered after the stream closed";
}

TEST(HeadlessHost, StreamOpenedLaterStartsAtTheTimeItOpens) {
  testing_support::RecordingReporter reporter;
  platform::hosts::HeadlessHost host({}, reporter);
  platform::Pc pc(host, ".");
  pc.Advance(platform::kNsPerSecond);  // the 70th retrace is at exactly 1 s
  CountingSource source(1);
  const auto stream = host.OpenAudio({8'000, 1}, source);
  pc.Advance(platform::kNsPerSecond);
  // Only the second since opening counts: 8,000 frames, not 16,000.
  EXPECT_EQ(source.frames, 8'000);
}

}  // namespace

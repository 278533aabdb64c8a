// SPDX-License-Identifier: GPL-2.0-or-later
// The run on the face nobody watches: the mix on the virtual clock, the end of a hopeless wait.
#include "platform/hosts/run/run.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/hosts/headless/headless_face.hpp"
#include "platform/program_exit.hpp"
#include "support/case_name.hpp"
#include "support/counting_source.hpp"
#include "support/test_host.hpp"

namespace {

using testing_support::CountingSource;

TEST(HeadlessRun, FeedsTheStreamAtEachRetraceUntilItCloses) {
  testing_support::RecordingReporter reporter;
  platform::hosts::HeadlessFace face;
  platform::hosts::Run host(face, {}, reporter);
  platform::Pc pc(host, ".");
  CountingSource source(2);
  {
    const auto stream = host.OpenAudio({44'100, 2}, source);
    ASSERT_NE(stream, nullptr);
    pc.Advance(2 * platform::kNsPerSecond);
    EXPECT_EQ(source.frames, 2 * 44'100);
    EXPECT_EQ(source.calls, 2 * 70);
  }
  pc.Advance(platform::kNsPerSecond);
  EXPECT_EQ(source.frames, 2 * 44'100) << "rendered after the stream closed";
}

TEST(HeadlessRun, StreamOpenedLaterStartsAtTheTimeItOpens) {
  testing_support::RecordingReporter reporter;
  platform::hosts::HeadlessFace face;
  platform::hosts::Run host(face, {}, reporter);
  platform::Pc pc(host, ".");
  pc.Advance(platform::kNsPerSecond);  // the 70th retrace is at exactly 1 s
  CountingSource source(1);
  const auto stream = host.OpenAudio({8'000, 1}, source);
  pc.Advance(platform::kNsPerSecond);
  EXPECT_EQ(source.frames, 8'000);
}

// A program the way the demo waits: asking for a key over and over (a question, the scene),
// or pausing, which ends by itself.
void AskForKeys(platform::Pc& pc) {
  pc.ServiceCalls();
  (void)pc.keyboard().Take();
}
void Pause(platform::Pc& pc) { pc.WaitTicks(18); }

struct EndlessCase {
  const char* what;
  const char* keys;
  std::function<void(platform::Pc&)> step;
  std::optional<double> stop_after_s;
  int status;                // how the run ends; -1: it is still going at 300 s
  double ended_s;            // when it ends
  const char* since;         // the moment the message names
};
void PrintTo(const EndlessCase& c, std::ostream* out) { *out << c.what; }

class EndlessRun : public testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessRun, EndsWithStatus4OnlyWhenNoKeyCanCome) {
  const EndlessCase& c = GetParam();
  testing_support::RecordingReporter reporter;
  platform::hosts::RunOptions options;
  if (c.stop_after_s) options.stop_after_ns = static_cast<std::int64_t>(*c.stop_after_s * 1e9);
  platform::hosts::HeadlessFace face;
  platform::hosts::Run host(face, options, reporter);
  platform::Pc pc(host, ".", testing_support::Keys(c.keys));
  int status = -1;
  try {
    while (pc.clock().now_ns() < 300 * platform::kNsPerSecond) c.step(pc);
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, c.status);
  if (c.status == -1) return;
  EXPECT_NEAR(pc.clock().now_seconds(), c.ended_s, 0.02);
  if (c.status != platform::kExitKeysRanOut) return;
  ASSERT_EQ(reporter.lines.size(), 1u);
  EXPECT_NE(reporter.lines[0].find(std::string("waited for a key since ") + c.since + " s"),
            std::string::npos)
      << reporter.lines[0];
  EXPECT_FALSE(reporter.failed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessRun,
    testing::Values(
        EndlessCase{"no_keys_at_all", "", AskForKeys, std::nullopt, platform::kExitKeysRanOut, 60, "0"},
        EndlessCase{"last_key_taken_at_5_s", "+5 x", AskForKeys, std::nullopt, platform::kExitKeysRanOut, 65, "5"},
        EndlessCase{"a_key_still_to_come", "+100 x", AskForKeys, std::nullopt, platform::kExitKeysRanOut, 160, "100"},
        EndlessCase{"pauses_end_by_themselves", "", Pause, std::nullopt, -1, 0, ""},
        EndlessCase{"stop_after_bounds_the_run", "", AskForKeys, 150.0, platform::kExitStopAfter, 150, ""}),
    testing_support::NamedByWhat{});

}  // namespace

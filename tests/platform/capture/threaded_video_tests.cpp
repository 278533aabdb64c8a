// SPDX-License-Identifier: GPL-2.0-or-later
// A video written on its own thread: a failure there (a full disk, an encoder's error) comes
// back to the caller, from the next call or from Finish, and nothing is written after it.
#include "platform/capture/threaded_video.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/vga/render.hpp"
#include "platform/vga/vga.hpp"
#include "support/case_name.hpp"

namespace {

using platform::Failure;
using platform::Result;

// Takes frames until the `fail_at`-th, which fails as a full disk does.
class FailingWriter final : public platform::capture::VideoWriter {
 public:
  struct Seen {
    int frames = 0;
    bool finished = false;
  };
  FailingWriter(int fail_at, Seen& seen) : fail_at_(fail_at), seen_(seen) {}

  Result<void> WriteFrame(const platform::vga::IndexedFrame&) override {
    if (++seen_.frames == fail_at_) return Failure{"No space left on device", ENOSPC};
    return {};
  }
  Result<void> StartSound(const platform::AudioFormat&, std::int64_t) override { return {}; }
  Result<void> WriteSound(std::span<const std::int16_t>) override { return {}; }
  Result<void> Finish() override {
    seen_.finished = true;
    return {};
  }
  std::int64_t bytes_written() const override { return 0; }
  std::int64_t frames_written() const override { return seen_.frames; }

 private:
  int fail_at_;
  Seen& seen_;
};

struct FailureCase {
  const char* what;
  int frames;   // that the caller writes, more than the queue holds or not
  int fail_at;  // the frame that fails on the worker
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class WorkerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WorkerFailure, ComesBackToTheCallerAndStopsTheWriting) {
  const FailureCase& c = GetParam();
  FailingWriter::Seen seen;
  platform::capture::ThreadedVideo video(std::make_unique<FailingWriter>(c.fail_at, seen));
  platform::vga::Vga vga;
  platform::vga::IndexedFrame frame;
  platform::vga::RenderIndexed(vga, frame);

  int failed_calls = 0;
  for (int i = 0; i < c.frames; ++i) {
    if (const Result<void> written = video.WriteFrame(frame); !written) {
      ++failed_calls;
      EXPECT_EQ(written.failure().system_error, ENOSPC) << written.failure().reason;
    } else {
      EXPECT_EQ(failed_calls, 0) << "a call went through after one failed";
    }
  }
  const std::vector<std::int16_t> sound(64, 1);
  if (failed_calls > 0) {
    EXPECT_FALSE(video.WriteSound(sound)) << "after a failure nothing is queued";
  }
  const Result<void> finished = video.Finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.failure().reason, "No space left on device");
  EXPECT_EQ(finished.failure().system_error, ENOSPC);
  EXPECT_EQ(seen.frames, c.fail_at) << "frames written after the failure";
  EXPECT_FALSE(seen.finished) << "a failed video was finished";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerFailure,
    ::testing::Values(
        // The queue holds 16: the caller is held until the worker has failed, then told.
        FailureCase{"while_the_caller_writes_on", 100, 5},
        FailureCase{"at_the_last_frame_told_by_finish", 3, 3}),
    testing_support::NamedByWhat{});

}  // namespace

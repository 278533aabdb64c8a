// SPDX-License-Identifier: GPL-2.0-or-later
// The recording key's videos and the progress line: frames from the retraces between start and
// stop, the mix played meanwhile, files numbered on.
#include "platform/hosts/run/captures.hpp"
#include "platform/program_exit.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/hosts/run/clocked_audio.hpp"
#include "platform/hosts/run/progress_line.hpp"
#include "support/counting_source.hpp"
#include "support/decoded_video.hpp"
#include "support/sound_files.hpp"
#include "support/test_host.hpp"

namespace {

using platform::hosts::Captures;
using platform::hosts::RunOptions;
using testing_support::DecodedVideo;

// Drives Captures from a test PC on virtual time, then decodes the files it wrote and counts what
// they hold. Hooks at chosen moments start and stop a recording, and a hook on each retrace feeds
// it. The mix takes another path: the clocked audio pulls frames from a counting source and passes
// them to the sink captures gave for that format. The last tests cover a file that cannot grow and
// the text of the progress line.
constexpr platform::AudioFormat kMix{22'050, 1};

// A fresh PC whose retraces feed `captures`, with the mix on the virtual clock from 0.5 s.
class Recording : public ::testing::Test {
 protected:
  static RunOptions RecordingInto(const sound_fixtures::TempFolder& folder) {
    RunOptions options;
    options.screenshot_stem = folder / "rec";
    options.recording_format = platform::capture::VideoFormat::Mkv;
    return options;
  }
  // The hooks hold the local `audio` by reference, so all the virtual time a test needs has to
  // pass within this call.
  void Run(double seconds) {
    std::optional<platform::hosts::ClockedAudio> audio;
    pc_.host.At(0.5, [&](platform::Pc& pc) {
      audio.emplace(kMix, source_, captures_.MixFor(kMix), pc.clock().now_ns());
    });
    pc_.host.EveryRetrace([&](platform::Pc& pc) {
      if (audio) audio->CatchUp(pc.clock().now_ns());
      captures_.Retrace(pc);
    });
    pc_.pc.Advance(static_cast<std::int64_t>(seconds * 1e9));
  }

  // Built in this order: the options need the folder, and captures needs the options and the
  // reporter.
  sound_fixtures::TempFolder folder_;
  RunOptions options_ = RecordingInto(folder_);
  testing_support::RecordingReporter reporter_;
  Captures captures_{options_, reporter_};
  testing_support::CountingSource source_{kMix.channels};
  testing_support::TestPc pc_;
};

TEST_F(Recording, HoldsTheRetracesBetweenStartAndStopWithTheMixPlayedMeanwhile) {
  std::optional<std::int64_t> first_sample;
  pc_.host.At(1.0, [&](platform::Pc&) {
    first_sample = source_.frames;
    const platform::Result<std::string> file = captures_.StartRecording();
    // A failed ASSERT leaves just this lambda, not the test, but it keeps `*file` from being read
    // when there is none.
    ASSERT_TRUE(file) << file.failure().reason;
    EXPECT_EQ(*file, folder_ / "rec-0001.mkv");
    EXPECT_TRUE(captures_.recording());
  });
  pc_.host.At(2.0, [&](platform::Pc&) {
    const platform::Result<std::string> file = captures_.StopRecording();
    ASSERT_TRUE(file) << file.failure().reason;
    EXPECT_FALSE(captures_.recording());
  });
  Run(2.5);
  ASSERT_TRUE(first_sample);

  const DecodedVideo decoded = testing_support::DecodeVideo(folder_ / "rec-0001.mkv");
  ASSERT_NE(decoded.First(true), nullptr);
  ASSERT_NE(decoded.First(false), nullptr);
  // Each hook runs ahead of the retrace at its own moment, so retrace 70 is in and retrace 140 is
  // out.
  EXPECT_EQ(decoded.First(true)->frames, 70);  // the retraces at 70/70 .. 139/70 s
  EXPECT_EQ(decoded.First(false)->rate_hz, kMix.rate_hz);
  // 70 retraces with 315 frames of the mix each make 22,050.
  ASSERT_EQ(decoded.samples.size(), static_cast<std::size_t>(kMix.rate_hz));
  for (std::size_t i = 0; i < decoded.samples.size(); ++i) {
    // The source numbers its frames, so a lost, doubled or shifted one shows up as a wrong value.
    ASSERT_EQ(decoded.samples[i], static_cast<std::int16_t>(*first_sample + static_cast<std::int64_t>(i)))
        << "sample " << i;
  }
}

TEST_F(Recording, NumbersItsFilesOnAndEndsWithTheRun) {
  folder_.Write("rec-0001.mkv", std::string_view("someone else's"));
  pc_.host.At(0.2, [&](platform::Pc&) {
    const platform::Result<std::string> file = captures_.StartRecording();
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, folder_ / "rec-0002.mkv");
  });
  Run(0.4);
  captures_.Finish(pc_.pc);
  EXPECT_FALSE(captures_.recording());
  ASSERT_EQ(reporter_.lines.size(), 1u);
  EXPECT_EQ(reporter_.lines[0], "saved " + folder_ / "rec-0002.mkv");
  const DecodedVideo decoded = testing_support::DecodeVideo(folder_ / "rec-0002.mkv");
  ASSERT_NE(decoded.First(true), nullptr);
  // Both ends count, 28 - 14 + 1 = 15, as the run stops on retrace 28 itself.
  EXPECT_EQ(decoded.First(true)->frames, 15);  // the retraces at 14/70 .. 28/70 s
  EXPECT_FALSE(captures_.StartRecording()) << "a run that has ended records nothing";
}

// A recording the disk takes no more of is dropped at once, said once, and no longer counts as
// recording (the window's title and message follow it); the run goes on.
TEST_F(Recording, ThatCannotBeWrittenOnIsDroppedAndSaidOnce) {
  // Files may grow to 2 KiB here, as if the disk were full past that.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; with the signal
  // ignored the write fails with EFBIG instead.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // Only the soft limit drops: an unprivileged process could not raise a lowered hard limit again.
  small.rlim_cur = 2 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::optional<std::string> failure;
  bool recording_after = true;
  pc_.host.At(0.2, [&](platform::Pc&) { ASSERT_TRUE(captures_.StartRecording()); });
  pc_.host.EveryRetrace([&](platform::Pc& pc) {
    captures_.Retrace(pc);
    if (!failure) failure = captures_.TakeRecordingFailure();
    // Asked again at each retrace after the failure, so the last value tells whether recording
    // stayed off.
    if (failure) recording_after = captures_.recording();
  });
  pc_.pc.Advance(5 * platform::kNsPerSecond);
  // The limit and the handler belong to the whole process, so both go back before an ASSERT below
  // can leave the test.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_TRUE(failure) << "the recording never failed";
  EXPECT_NE(failure->find("rec-0001.mkv"), std::string::npos) << *failure;
  EXPECT_FALSE(recording_after);
  EXPECT_FALSE(captures_.TakeRecordingFailure()) << "said once";
  EXPECT_EQ(reporter_.lines.size(), 1u);
  EXPECT_FALSE(reporter_.failed()) << "the run goes on";
}

TEST(ProgressLine, TellsTimeShareSpeedAndSize) {
  using platform::hosts::ProgressText;
  // 12.5 of 60 s is 20.8%, shown as 21%; 12.5 s captured in 2.5 s is 5.0x; 3,100,000 bytes are 3.1
  // MB.
  EXPECT_EQ(ProgressText({12'500'000'000, 2'500'000'000, 3'100'000}, 60'000'000'000),
            "captured 12.5 s of 60 s (21%), 5.0x real time, 3.1 MB");
  // No time spent means no speed to work out, and no known end means no share; both are left out
  // of the text.
  EXPECT_EQ(ProgressText({1'000'000'000, 0, 0}, std::nullopt), "captured 1.0 s, 0.0 MB");
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The program killed (SIGKILL) during a headless capture leaves NAME.part, which a player reads
// up to two seconds before the kill. Its pace is set by the test, which reads one of its other
// outputs from a FIFO and kills it while it waits to write more: no sleeping, and the moment it
// has reached is known from what was read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/decoded_video.hpp"
#include "support/sound_files.hpp"
#include "support/spawned_program.hpp"

namespace {

constexpr const char* kProgram = SL_DATA_DIR "/silver-lagoon";
constexpr int kFramesPerSecond = 70;
constexpr int kY4mFrameBytes = 6 + 3 * 640 * 480;
constexpr int kKilledAfterSeconds = 6;

// The program with the SB16 set-up typed at once, so that the music starts a retrace in.
std::vector<std::string> HeadlessRun(int stop_after_s, std::vector<std::string> outputs) {
  std::vector<std::string> args{kProgram, "--headless", "--keys", "3 5 9 8 7 3", "--time-of-day", "43200",
                                "--data-dir", SL_DATA_DIR, "--stop-after", std::to_string(stop_after_s)};
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

using Program = testing_support::SpawnedProgram;

class KilledCapture : public ::testing::Test {
 protected:
  // Starts the program writing `outputs`, one of them the FIFO `fifo` of this folder, and
  // waits for its first bytes there.
  void Start(const std::string& fifo, std::vector<std::string> outputs) {
    ASSERT_EQ(mkfifo((folder_ / fifo).c_str(), 0600), 0);
    program_.emplace(HeadlessRun(60, std::move(outputs)));
    ASSERT_TRUE(program_->started()) << "cannot start " << kProgram;
    fifo_ = open((folder_ / fifo).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo_, 0);
    pollfd ready{fifo_, POLLIN, 0};
    // Bounded, for a program that fails before it writes: a minute, however slow the build.
    for (int tries = 0; poll(&ready, 1, 100) == 0; ++tries) {
      ASSERT_FALSE(program_->Ended()) << "the program ended before it wrote to the FIFO";
      ASSERT_LT(tries, 600) << "nothing came through the FIFO";
    }
    ASSERT_EQ(fcntl(fifo_, F_SETFL, 0), 0);
  }
  // Exactly `count` bytes from the FIFO, while the program goes on.
  std::vector<std::uint8_t> Read(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t at = 0; at < count;) {
      const ssize_t got = read(fifo_, bytes.data() + at, count - at);
      if (got <= 0) {
        ADD_FAILURE() << "the program stopped writing after " << at << " of " << count << " bytes";
        return bytes;
      }
      at += static_cast<std::size_t>(got);
    }
    return bytes;
  }
  void Kill() {
    program_->Kill();
    close(fifo_);
    fifo_ = -1;
  }
  void TearDown() override {
    if (program_) program_->Kill();
    if (fifo_ >= 0) close(fifo_);
  }

  // The virtual time at which the music starts, from a WAV of the same run stopped at a
  // known time.
  double MusicStartSeconds() {
    Program reference(HeadlessRun(kKilledAfterSeconds, {"--wav", folder_ / "ref.wav"}));
    EXPECT_EQ(reference.Wait(), 3) << "the reference run did not end by --stop-after";
    reference_ = testing_support::DecodeVideo(folder_ / "ref.wav");
    const testing_support::DecodedStream* sound = reference_.First(false);
    return sound ? kKilledAfterSeconds - sound->seconds() : kKilledAfterSeconds;
  }

  // A video killed once the test has read `kKilledAfterSeconds` of the WAV it writes into the
  // FIFO: at that moment the run is at least that far past the music's start.
  void VideoKilledWhileTheWavIsRead(const std::string& video) {
    const double music_start_s = MusicStartSeconds();
    Start("fifo.wav", {"--video", folder_ / video, "--wav", folder_ / "fifo.wav"});
    const std::vector<std::uint8_t> header = Read(44);
    const std::uint32_t bytes_per_second =
        header[28] | header[29] << 8 | header[30] << 16 | static_cast<std::uint32_t>(header[31]) << 24;
    Read(std::size_t{kKilledAfterSeconds} * bytes_per_second);
    Kill();
    const double killed_at_least_s = music_start_s + kKilledAfterSeconds;

    EXPECT_FALSE(std::filesystem::exists(folder_ / video));
    const testing_support::DecodedVideo part = testing_support::DecodeVideo(folder_ / (video + ".part"));
    const testing_support::DecodedStream* pictures = part.First(true);
    const testing_support::DecodedStream* sound = part.First(false);
    ASSERT_TRUE(pictures && sound);
    EXPECT_GE(pictures->frames, (killed_at_least_s - 2) * kFramesPerSecond);
    EXPECT_GE(sound->seconds(), killed_at_least_s - 2);
  }

  sound_fixtures::TempFolder folder_;
  testing_support::DecodedVideo reference_;
  std::optional<Program> program_;
  int fifo_ = -1;
};

TEST_F(KilledCapture, AnMkvPlaysUpToTwoSecondsBeforeTheKill) { VideoKilledWhileTheWavIsRead("v.mkv"); }

TEST_F(KilledCapture, AnMp4PlaysUpToTwoSecondsBeforeTheKill) { VideoKilledWhileTheWavIsRead("v.mp4"); }

// The WAV, killed once the test has read `kKilledAfterSeconds` of pictures from the FIFO: it
// holds the same samples as a run stopped then, all but the last two seconds of them.
TEST_F(KilledCapture, AWavHoldsAllButTheLastTwoSecondsOfTheMusic) {
  MusicStartSeconds();
  const testing_support::DecodedStream* whole = reference_.First(false);
  ASSERT_NE(whole, nullptr);
  Start("fifo.y4m", {"--video", folder_ / "fifo.y4m", "--wav", folder_ / "w.wav"});
  Read(std::string_view("YUV4MPEG2 W640 H480 F70:1 Ip A1:1 C444\n").size());
  Read(std::size_t{kKilledAfterSeconds} * kFramesPerSecond * kY4mFrameBytes);
  Kill();

  EXPECT_FALSE(std::filesystem::exists(folder_ / "w.wav"));
  const std::string part_file = folder_ / "w.wav.part";
  const std::size_t samples_per_second = static_cast<std::size_t>(whole->rate_hz * whole->channels);
  // What the header says, which is what a player that trusts it plays (ffmpeg reads a size of 0
  // as "to the end").
  std::FILE* file = std::fopen(part_file.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::uint8_t header[44] = {};
  const std::size_t header_bytes = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  ASSERT_EQ(header_bytes, sizeof header);
  const std::uint32_t said = header[40] | header[41] << 8 | header[42] << 16 | static_cast<std::uint32_t>(header[43]) << 24;
  EXPECT_GE(said / 2 + 2 * samples_per_second, reference_.samples.size()) << "the header's data size";
  const testing_support::DecodedVideo part = testing_support::DecodeVideo(part_file);
  ASSERT_GE(part.samples.size() + 2 * samples_per_second, reference_.samples.size());
  const std::size_t common = std::min(part.samples.size(), reference_.samples.size());
  EXPECT_TRUE(std::equal(part.samples.begin(), part.samples.begin() + static_cast<std::ptrdiff_t>(common),
                         reference_.samples.begin()))
      << "the killed run's music is not the run's";
}

}  // namespace

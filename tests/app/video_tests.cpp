// SPDX-License-Identifier: GPL-2.0-or-later
// Whole headless runs with --video read back with libavformat: one frame per retrace, the
// music track the same samples as --wav after the run's silence, a silent track without a card.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/program.hpp"
#include "platform/capture/video_writer.hpp"
#include "platform/vga/render.hpp"
#include "support/command_line_run.hpp"
#include "support/decoded_video.hpp"
#include "support/sound_files.hpp"
#include "support/whole_run.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::DecodedVideo;
using testing_support::DecodeVideo;

// P60 and a Sound Blaster 16 with everything detected at 44 kHz; P60 and no sound.
constexpr const char* kWithMusic = "3 5 9 8 7 3";
constexpr const char* kSilent = "3 0";

class VideoRun : public testing::Test {
 protected:
  std::string File(const char* name) const { return folder_ / name; }

  // Runs the program, its standard output (the final screen) into a file of the folder.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--time-of-day", "100"});
    return app_testing::RunCommandLine(args, File("stdout"));
  }

  static bool HaveTune() {
    const fs::path module = fs::path(SL_DATA_DIR) / "ORCHSTM.GDM";
    return fs::exists(module) && fs::file_size(module) > 0;
  }

  sound_fixtures::TempFolder folder_;
};

// The 16-bit samples of a WAV file this program wrote (a 44-byte header).
std::vector<std::int16_t> WavSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples((bytes.size() - std::min<std::size_t>(44, bytes.size())) / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

TEST_F(VideoRun, MkvMusicIsTheWavAfterTheSilenceBeforeTheMusicStarted) {
  if (!HaveTune()) GTEST_SKIP() << "no tune built";
  ASSERT_EQ(Run({"--keys", kWithMusic, "--stop-after", "3", "--video", File("v.mkv"), "--wav", File("m.wav")}), 3);
  const DecodedVideo decoded = DecodeVideo(File("v.mkv"));
  const std::vector<std::int16_t> wav = WavSamples(File("m.wav"));
  ASSERT_NE(decoded.First(true), nullptr);
  ASSERT_NE(decoded.First(false), nullptr);
  EXPECT_EQ(decoded.First(true)->frames, 3 * 70);  // retraces k/70 s for k = 1..210
  EXPECT_EQ(decoded.First(false)->rate_hz, 44'000);
  EXPECT_EQ(decoded.First(false)->channels, 2);
  EXPECT_LT(std::abs(decoded.First(false)->seconds() - decoded.First(true)->seconds()), 1.0 / 70);

  // The sound opens after the questions: silence, then the WAV's samples, then nothing more
  // than one frame's padding.
  ASSERT_GT(wav.size(), 44'000u);
  ASSERT_GE(decoded.samples.size(), wav.size());
  const std::size_t silence = decoded.samples.size() - wav.size();
  EXPECT_GT(silence, 0u) << "the questions took no time";
  EXPECT_TRUE(std::equal(wav.begin(), wav.end(), decoded.samples.begin() + static_cast<std::ptrdiff_t>(silence)))
      << "the track is not the WAV after " << silence << " samples of silence";
  EXPECT_TRUE(std::all_of(decoded.samples.begin(), decoded.samples.begin() + static_cast<std::ptrdiff_t>(silence),
                          [](std::int16_t s) { return s == 0; }));
}

TEST_F(VideoRun, WithoutASoundCardTheTrackIsSilentAndAsLongAsThePictures) {
  ASSERT_EQ(Run({"--keys", kSilent, "--stop-after", "1", "--video", File("v.mkv")}), 3);
  const DecodedVideo decoded = DecodeVideo(File("v.mkv"));
  ASSERT_NE(decoded.First(true), nullptr);
  ASSERT_NE(decoded.First(false), nullptr);
  EXPECT_EQ(decoded.First(true)->frames, 70);
  EXPECT_LT(std::abs(decoded.First(false)->seconds() - decoded.First(true)->seconds()), 1.0 / 70);
  EXPECT_FALSE(decoded.samples.empty());
  EXPECT_TRUE(std::all_of(decoded.samples.begin(), decoded.samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(VideoRun, LosslessMkvFramesAreTheY4msOfTheSameRun) {
  // Into the scene: the questions, then the lagoon in graphics mode.
  for (const char* name : {"v.mkv", "v.y4m"}) {
    ASSERT_EQ(Run({"--keys", kSilent, "--stop-after", "1.6", "--video", File(name)}), 3);
  }
  const DecodedVideo decoded = DecodeVideo(File("v.mkv"), true);
  const std::vector<std::vector<std::uint8_t>> y4m = testing_support::Y4mPictures(File("v.y4m"));
  ASSERT_EQ(y4m.size(), 112u);
  ASSERT_EQ(decoded.pictures.size(), y4m.size());
  for (std::size_t i = 0; i < y4m.size(); ++i) ASSERT_TRUE(decoded.pictures[i] == y4m[i]) << "frame " << i;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The writers' own thread and its queue, where the demo waits when the worker falls behind
// (the demo makes a frame in far less time than the worker writes it), write what the caller's
// thread writes: every frame of a whole run and every sample between them, in order.
TEST_F(VideoRun, OnItsOwnThreadAVideoHoldsWhatTheCallersThreadWrites) {
  using platform::capture::VideoFormat;
  using platform::capture::Writing;
  constexpr platform::AudioFormat kMix{22'050, 1};
  constexpr int kSoundFrom = 35;  // the retrace where the sound starts
  const auto open = [&](VideoFormat format, Writing writing) {
    const std::string file = File(writing == Writing::OnItsOwnThread ? "own" : "callers") +
                             std::string(platform::capture::EndingOf(format));
    auto writer = platform::capture::OpenVideoWriter(file, format, 1, writing);
    EXPECT_TRUE(writer) << writer.failure().reason;
    return writer ? std::move(*writer) : nullptr;
  };
  // Writes retrace `n`'s sound and frame.
  const auto write = [&](platform::capture::VideoWriter& video, int n, const platform::vga::IndexedFrame& frame,
                         const std::vector<std::int16_t>& sound) {
    if (n == kSoundFrom) {
      EXPECT_TRUE(video.StartSound(kMix, kSoundFrom * kMix.rate_hz / 70));
    }
    if (n >= kSoundFrom) {
      EXPECT_TRUE(video.WriteSound(sound));
    }
    EXPECT_TRUE(video.WriteFrame(frame));
  };
  // A sawtooth, so that a lost or moved sample shows.
  const auto sound_of = [&](int n) {
    std::vector<std::int16_t> sound(kMix.rate_hz / 70);
    for (std::size_t i = 0; i < sound.size(); ++i)
      sound[i] = static_cast<std::int16_t>((static_cast<std::size_t>(n) * sound.size() + i) % 300 * 100 - 15'000);
    return sound;
  };

  const std::vector<VideoFormat> formats = {VideoFormat::Y4m, VideoFormat::Mkv};
  std::vector<std::unique_ptr<platform::capture::VideoWriter>> own;
  for (const VideoFormat format : formats) own.push_back(open(format, Writing::OnItsOwnThread));
  ASSERT_TRUE(own[0] && own[1]);
  testing_support::WholeRun run(kSilent, 100);
  run.host.StopAfter(1.6);  // the questions, then the lagoon in graphics mode
  std::vector<platform::vga::IndexedFrame> frames;
  run.host.EveryRetrace([&](platform::Pc& pc) {
    platform::vga::RenderIndexed(pc.vga(), frames.emplace_back());
    const int n = static_cast<int>(frames.size()) - 1;
    for (auto& video : own) write(*video, n, frames.back(), sound_of(n));
  });
  ASSERT_EQ(run.Run(), 3);
  for (auto& video : own) ASSERT_TRUE(video->Finish());
  ASSERT_EQ(frames.size(), 112u);
  for (const VideoFormat format : formats) {
    auto video = open(format, Writing::OnTheCallersThread);
    ASSERT_TRUE(video);
    for (std::size_t n = 0; n < frames.size(); ++n) write(*video, static_cast<int>(n), frames[n], sound_of(static_cast<int>(n)));
    ASSERT_TRUE(video->Finish());
  }

  constexpr std::size_t kHeaderBytes = 39, kFrameBytes = 6 + 640 * 480 * 3;
  EXPECT_EQ(fs::file_size(File("own.y4m")), kHeaderBytes + frames.size() * kFrameBytes);
  EXPECT_TRUE(Contents(File("own.y4m")) == Contents(File("callers.y4m"))) << "the Y4M pictures differ";
  const DecodedVideo decoded = DecodeVideo(File("own.mkv"));
  const DecodedVideo expected = DecodeVideo(File("callers.mkv"));
  ASSERT_NE(decoded.First(true), nullptr);
  ASSERT_NE(expected.First(true), nullptr);
  EXPECT_EQ(decoded.First(true)->frames, 112);
  EXPECT_EQ(expected.First(true)->frames, 112);
  EXPECT_EQ(decoded.samples.size(), 112 * kMix.rate_hz / 70u);
  EXPECT_TRUE(decoded.samples == expected.samples) << "the MKV's sound differs";
}

TEST_F(VideoRun, AVideoThatCannotBeCreatedIsAPlatformFailure) {
  EXPECT_EQ(Run({"--video", File("missing/v.mp4")}), 1);
}

}  // namespace

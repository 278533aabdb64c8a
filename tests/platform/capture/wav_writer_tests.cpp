// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV while it grows (its header at most a second behind), on a pipe (the sizes of a stream)
// and past what 32-bit sizes hold (RF64), each read back as a player reads it.
#include "platform/capture/wav_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/decoded_video.hpp"
#include "support/sound_files.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::uint64_t Le(const Bytes& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}
std::string Tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Samples that show a lost, doubled or moved one.
std::vector<std::int16_t> Ramp(std::size_t count, int from = 0) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((from + static_cast<int>(i)) * 7 % 30000);
  return samples;
}

// A mono WAV at 1000 Hz, 2000 bytes a second, written a tenth of a second at a time.
class GrowingWav : public ::testing::Test {
 protected:
  static constexpr int kRateHz = 1000;
  static constexpr std::uint64_t kBytesPerSecond = 2 * kRateHz;

  void WriteSeconds(platform::capture::WavWriter& wav, double seconds) {
    for (int tenth = 0; tenth < static_cast<int>(seconds * 10); ++tenth) {
      const std::vector<std::int16_t> samples = Ramp(kRateHz / 10, written_);
      wav.Write(samples);
      written_ += static_cast<int>(samples.size());
    }
  }
  std::uint64_t written_bytes() const { return 2 * static_cast<std::uint64_t>(written_); }

  sound_fixtures::TempFolder folder_;
  const std::string file_ = folder_ / "music.wav";
  const std::string part_ = file_ + ".part";
  int written_ = 0;
};

TEST_F(GrowingWav, HeaderSizesAreAtMostASecondBehindTheSamples) {
  platform::capture::WavWriter wav;
  ASSERT_TRUE(wav.Open(file_, kRateHz, 1));
  for (int step = 0; step < 5; ++step) {
    WriteSeconds(wav, 0.7);
    const Bytes part = Read(part_);
    ASSERT_GE(part.size(), 44u);
    const std::uint64_t said = Le(part, 40, 4);
    EXPECT_EQ(Le(part, 4, 4), 36 + said);
    EXPECT_LE(said, written_bytes());
    EXPECT_GT(said + kBytesPerSecond, written_bytes()) << "after " << written_bytes() << " bytes";
    EXPECT_GE(part.size(), 44 + said) << "the header says more than the file holds";
    // A header that says 0 is read to the end of the file.
    const testing_support::DecodedVideo decoded = testing_support::DecodeVideo(part_);
    EXPECT_GE(decoded.samples.size(), said / 2);
    EXPECT_EQ(decoded.samples, Ramp(decoded.samples.size()));
  }
  EXPECT_FALSE(std::filesystem::exists(file_));
  ASSERT_TRUE(wav.Close());
  const Bytes whole = Read(file_);
  EXPECT_EQ(Le(whole, 40, 4), written_bytes());
  EXPECT_EQ(whole.size(), 44 + written_bytes());
  EXPECT_FALSE(std::filesystem::exists(part_));
}

// Past the largest RIFF size (here lowered to 3 s of sound) the growing file says "to the end
// of the stream", and the finished one is RF64 as ffmpeg writes it.
TEST_F(GrowingWav, PastTheLargestRiffSizeItBecomesRf64) {
  constexpr std::uint64_t kLargestData = 3 * kBytesPerSecond;
  platform::capture::WavWriter wav(36 + kLargestData);
  ASSERT_TRUE(wav.Open(file_, kRateHz, 1));
  WriteSeconds(wav, 3);
  EXPECT_EQ(Le(Read(part_), 40, 4), kLargestData) << "as large as a plain header can say";
  WriteSeconds(wav, 2.5);
  const Bytes part = Read(part_);
  EXPECT_EQ(Le(part, 4, 4), 0xFFFF'FFFFu);
  EXPECT_EQ(Le(part, 40, 4), 0xFFFF'FFFFu);
  EXPECT_GE(testing_support::DecodeVideo(part_).samples.size(), 2 * kRateHz * 2u);

  ASSERT_TRUE(wav.Close());
  const Bytes b = Read(file_);
  ASSERT_EQ(b.size(), 80 + written_bytes());
  EXPECT_EQ(Tag(b, 0), "RF64");
  EXPECT_EQ(Le(b, 4, 4), 0xFFFF'FFFFu);
  EXPECT_EQ(Tag(b, 8), "WAVE");
  EXPECT_EQ(Tag(b, 12), "ds64");
  EXPECT_EQ(Le(b, 16, 4), 28u);
  EXPECT_EQ(Le(b, 20, 8), b.size() - 8) << "RIFF size";
  EXPECT_EQ(Le(b, 28, 8), written_bytes()) << "data size";
  EXPECT_EQ(Le(b, 36, 8), written_bytes() / 2) << "sample frames";
  EXPECT_EQ(Le(b, 44, 4), 0u) << "table length";
  EXPECT_EQ(Tag(b, 48), "fmt ");
  EXPECT_EQ(Le(b, 52, 4), 16u);
  EXPECT_EQ(Le(b, 60, 4), static_cast<std::uint64_t>(kRateHz));
  EXPECT_EQ(Tag(b, 72), "data");
  EXPECT_EQ(Le(b, 76, 4), 0xFFFF'FFFFu);
  const testing_support::DecodedVideo decoded = testing_support::DecodeVideo(file_);
  EXPECT_EQ(decoded.samples, Ramp(written_bytes() / 2));
}

TEST_F(GrowingWav, AtTheLargestRiffSizeItStaysPlain) {
  platform::capture::WavWriter wav(36 + 2 * kBytesPerSecond);
  ASSERT_TRUE(wav.Open(file_, kRateHz, 1));
  WriteSeconds(wav, 2);
  ASSERT_TRUE(wav.Close());
  const Bytes b = Read(file_);
  EXPECT_EQ(Tag(b, 0), "RIFF");
  EXPECT_EQ(Le(b, 4, 4), 36 + 2 * kBytesPerSecond);
  EXPECT_EQ(b.size(), 44 + written_bytes());
}

// A pipe cannot be rewound: its header has the sizes of a stream from the start, which readers
// take as "to the end".
TEST(WavOnAPipe, HasTheSizesOfAStream) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::vector<std::int16_t> samples = Ramp(6);
  {
    platform::capture::WavWriter wav;
    ASSERT_TRUE(wav.Open("/dev/fd/" + std::to_string(ends[1]), 8000, 2));
    wav.Write(samples);
    ASSERT_TRUE(wav.Close());
  }
  close(ends[1]);
  Bytes sent(4096);
  const ssize_t got = read(ends[0], sent.data(), sent.size());
  close(ends[0]);
  ASSERT_EQ(got, 44 + 12);
  sent.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(Tag(sent, 0), "RIFF");
  EXPECT_EQ(Le(sent, 4, 4), 0xFFFF'FFFFu);
  EXPECT_EQ(Tag(sent, 36), "data");
  EXPECT_EQ(Le(sent, 40, 4), 0xFFFF'FFFFu);

  sound_fixtures::TempFolder folder;
  folder.Write("sent.wav", sent);
  EXPECT_EQ(testing_support::DecodeVideo(folder / "sent.wav").samples, samples);
}

}  // namespace

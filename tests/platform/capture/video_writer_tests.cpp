// SPDX-License-Identifier: GPL-2.0-or-later
// The encoded videos read back with libavformat: streams and codecs by format, 70 frames a
// second, sound as long as the pictures, the lossless MKV equal to the Y4M frame for frame and
// sample for sample; while they are written, their .part plays up to two seconds before the
// last frame.
#include "platform/capture/video_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/video_picture.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/vga.hpp"
#include "support/case_name.hpp"
#include "support/decoded_video.hpp"
#include "support/sound_files.hpp"

namespace {

using platform::capture::VideoFormat;
using platform::capture::VideoWriter;
using testing_support::DecodedStream;
using testing_support::DecodedVideo;
using testing_support::DecodeVideo;

// Drives video writers with made-up VGA frames and a made-up sound, then judges the files by
// decoding them again. Frames and Tone build the input, Write feeds it picture by picture and ends
// with Finish, and the tests compare what DecodeVideo reports with what went in. StartSound comes
// before the first WriteSound, and Finish comes last. A file grows under its name plus .part and
// takes its own name when finished. The mix is chosen to divide evenly: 22,050 / 70 is 315 samples
// for each picture, with no remainder to carry.
constexpr platform::AudioFormat kMix{22'050, 1};

// Frames that change: a moving white dot on the graphics screen, then the text screen.
std::vector<platform::vga::IndexedFrame> Frames(int count) {
  std::vector<platform::vga::IndexedFrame> frames(static_cast<std::size_t>(count));
  platform::vga::Vga vga;
  vga.SetMode(platform::vga::VideoMode::Graphics);
  // Dots are not erased, so each graphics frame shows the earlier ones and one more. A position
  // would repeat only after 1600 frames, the least common multiple of 320 and 200, far beyond the
  // 420 used here at most.
  for (int i = 0; i < count; ++i) {
    // The last ten frames are text: with a count of 84, frames 0 to 73 are graphics and 74 to 83
    // text. A count below 10 never gets to the text screen.
    if (i == count - 10) vga.SetMode(platform::vga::VideoMode::Text);
    if (vga.mode() == platform::vga::VideoMode::Graphics) vga.pixel(3 * i % 320, i % 200) = 15;
    platform::vga::RenderIndexed(vga, frames[static_cast<std::size_t>(i)]);
  }
  return frames;
}

// A sawtooth, so that a lost, doubled or moved sample shows.
std::vector<std::int16_t> Tone(int frames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * kMix.channels));
  // Climbs from -10,000 to 9,900 in steps of 100 and starts again every 200 samples. The index is
  // unsigned, so for the first 100 samples of each round the subtraction wraps, and the cast to 16
  // bits brings the negative value back: 0 gives -10,000, 100 gives 0.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i % 200 * 100 - 10'000);
  return samples;
}

// Writes `frames`, the sound starting after `frames_before_sound` frames (never when negative).
void Write(VideoWriter& video, const std::vector<platform::vga::IndexedFrame>& frames, int frames_before_sound,
           const std::vector<std::int16_t>& tone) {
  const int per_frame = kMix.rate_hz / 70 * kMix.channels;
  std::size_t next_sample = 0;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    if (i == frames_before_sound) {
      // The start is given in sample frames of the mix, not in pictures: after 20 pictures it is
      // 20 * 22,050 / 70 = 6300.
      ASSERT_TRUE(video.StartSound(kMix, std::int64_t{i} * kMix.rate_hz / 70));
    }
    if (frames_before_sound >= 0 && i >= frames_before_sound && next_sample < tone.size()) {
      // The last piece may be short: a tone of 5512 samples goes out as 17 pieces of 315 and one
      // of 157. After that the pictures go on without sound.
      const std::size_t n = std::min(tone.size() - next_sample, static_cast<std::size_t>(per_frame));
      ASSERT_TRUE(video.WriteSound(std::span(tone).subspan(next_sample, n)));
      next_sample += n;
    }
    ASSERT_TRUE(video.WriteFrame(frames[static_cast<std::size_t>(i)]));
  }
  // A failed ASSERT leaves only this helper, not the test that called it, which goes on to decode
  // whatever is there.
  ASSERT_TRUE(video.Finish());
}

struct FormatCase {
  const char* what;
  VideoFormat format;
  const char* video_codec;
  const char* pixel_format;
  const char* audio_codec;
  // What the decoded stream must have, which need not be the rate and channels of the mix that was
  // written.
  int audio_rate_hz;
  int audio_channels;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.what; }

class EncodedFormats : public ::testing::TestWithParam<FormatCase> {
 protected:
  // One test counts the entries of this folder after Finish, so nothing but the video may be put
  // in it.
  sound_fixtures::TempFolder folder_;
};

TEST_P(EncodedFormats, HoldTheirCodecsAt70FramesASecondWithSoundAsLongAsThePictures) {
  const FormatCase& c = GetParam();
  const std::string file = folder_ / (std::string("v") + std::string(platform::capture::EndingOf(c.format)));
  const std::vector<platform::vga::IndexedFrame> frames = Frames(84);
  {
    // The writer lives only in this block, so it is gone before the file is decoded.
    auto video = platform::capture::OpenVideoWriter(file, c.format, 1);
    ASSERT_TRUE(video) << video.failure().reason;
    Write(**video, frames, 20, Tone(kMix.rate_hz / 2));
  }
  const DecodedVideo decoded = DecodeVideo(file);
  ASSERT_EQ(decoded.streams.size(), 2u);
  const DecodedStream* picture = decoded.First(true);
  const DecodedStream* sound = decoded.First(false);
  ASSERT_TRUE(picture && sound);
  EXPECT_EQ(picture->codec, c.video_codec);
  EXPECT_EQ(picture->pixel_format, c.pixel_format);
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 480);
  EXPECT_EQ(picture->frame_rate_num, 70);
  EXPECT_EQ(picture->frame_rate_den, 1);
  EXPECT_EQ(picture->frames, 84);
  EXPECT_EQ(sound->codec, c.audio_codec);
  EXPECT_EQ(sound->rate_hz, c.audio_rate_hz);
  EXPECT_EQ(sound->channels, c.audio_channels);
  // 84 frames at 70 a second end at 1.2 s.
  EXPECT_NEAR(picture->end_seconds, 84.0 / 70, 0.01);  // WebM counts in milliseconds
  // The tone starts at frame 20 and lasts 35 frames, so it is over at frame 55 of 84. The tracks
  // can end within one frame of each other only if the writer fills the rest with silence.
  EXPECT_LT(std::abs(sound->end_seconds - picture->end_seconds), 1.0 / 70) << sound->end_seconds;
}

// Y4M is no case here, as it carries pictures only and these tests look for a sound stream too.
// The MKV alone keeps the mix's own rate and single channel; the other two are expected at 48,000
// Hz in stereo.
INSTANTIATE_TEST_SUITE_P(
    Formats, EncodedFormats,
    ::testing::Values(FormatCase{"mp4", VideoFormat::Mp4, "h264", "yuv420p", "aac", 48'000, 2},
                      FormatCase{"webm", VideoFormat::WebM, "vp9", "yuv420p", "opus", 48'000, 2},
                      FormatCase{"mkv", VideoFormat::Mkv, "h264", "yuv444p", "flac", kMix.rate_hz, 1}),
    testing_support::NamedByWhat{});

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> Mp4Boxes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> boxes;
  // A box starts with four bytes of size, big-endian and counting the header itself, then four of
  // type. The loop ends when fewer than eight bytes are left for a header.
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])); };
    std::uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // A size of 1 says that the real one is in the eight bytes after the type, as for an mdat too
    // large for 32 bits.
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (std::size_t i = 8; i < 16; ++i) size = size << 8 | byte(i);
    }
    boxes.push_back(bytes.substr(at + 4, 4));
    // Size 0 means that the box runs to the end of the file, so there is no next one. Stopping
    // below 8 also keeps a damaged size from holding the loop in place; the box's type is already
    // in the list.
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

// The sound's format comes only after a while (the demo's questions): until then the file holds
// the pictures alone, and from then on both; at every moment all but the last two seconds play.
TEST_P(EncodedFormats, WhileWrittenThePartPlaysUpToTwoSecondsBeforeTheLastFrame) {
  const FormatCase& c = GetParam();
  const std::string file = folder_ / (std::string("v") + std::string(platform::capture::EndingOf(c.format)));
  const std::string part = file + ".part";
  constexpr int kSeconds = 3;
  const std::vector<platform::vga::IndexedFrame> frames = Frames(2 * kSeconds * 70);
  const std::vector<std::int16_t> tone = Tone(kSeconds * kMix.rate_hz);
  // On the caller's thread no queue stands between the calls and the file, so the .part can be
  // decoded right after a write without racing a worker.
  auto video = platform::capture::OpenVideoWriter(file, c.format, 1, platform::capture::Writing::OnTheCallersThread);
  ASSERT_TRUE(video) << video.failure().reason;
  for (int i = 0; i < kSeconds * 70; ++i) ASSERT_TRUE((*video)->WriteFrame(frames[static_cast<std::size_t>(i)]));
  {
    const DecodedVideo pictures_only = DecodeVideo(part);
    ASSERT_NE(pictures_only.First(true), nullptr);
    // 210 frames are written by now, and at least (3 - 2) * 70 = 70 of them must be readable.
    EXPECT_GE(pictures_only.First(true)->frames, (kSeconds - 2) * 70) << "before the sound started";
  }
  ASSERT_TRUE((*video)->StartSound(kMix, std::int64_t{kSeconds} * kMix.rate_hz));
  const std::size_t per_frame = kMix.rate_hz / 70 * kMix.channels;
  for (int i = kSeconds * 70; i < 2 * kSeconds * 70; ++i) {
    // Counted from the start of the sound, not of the video: picture 210 takes samples from 0,
    // picture 211 from 315, and the last, 419, takes 65,835 to 66,149, the end of the tone.
    const std::size_t from = static_cast<std::size_t>(i - kSeconds * 70) * per_frame;
    ASSERT_TRUE((*video)->WriteSound(std::span(tone).subspan(from, per_frame)));
    ASSERT_TRUE((*video)->WriteFrame(frames[static_cast<std::size_t>(i)]));
  }
  const DecodedVideo growing = DecodeVideo(part);
  ASSERT_TRUE(growing.First(true) && growing.First(false));
  EXPECT_GE(growing.First(true)->frames, (2 * kSeconds - 2) * 70);
  // Only three seconds of tone were written, so four can be reached only if the time before the
  // sound started counts as well.
  EXPECT_GE(growing.First(false)->seconds(), 2 * kSeconds - 2.0);
  EXPECT_FALSE(std::filesystem::exists(file)) << "in place before it was finished";

  ASSERT_TRUE((*video)->Finish());
  EXPECT_FALSE(std::filesystem::exists(part));
  // The one entry left is the finished video.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), std::filesystem::directory_iterator{}), 1)
      << "a .part left behind";
  EXPECT_EQ(DecodeVideo(file).First(true)->frames, 2 * kSeconds * 70);
}

// The MP4 grows in fragments, and is finished as an ordinary one with its index in front.
TEST(VideoWriter, AFinishedMp4HasItsIndexInFrontAndNoFragments) {
  sound_fixtures::TempFolder folder;
  const std::string file = folder / "v.mp4";
  {
    auto video = platform::capture::OpenVideoWriter(file, VideoFormat::Mp4, 1);
    ASSERT_TRUE(video);
    Write(**video, Frames(2 * 70 + 5), 10, Tone(kMix.rate_hz));
  }
  const std::vector<std::string> boxes = Mp4Boxes(file);
  // A box that is not there gives boxes.size(), so below that size means found and equal to it
  // means absent.
  const auto at = [&](const char* box) { return std::find(boxes.begin(), boxes.end(), box) - boxes.begin(); };
  ASSERT_LT(at("moov"), static_cast<long>(boxes.size()));
  EXPECT_LT(at("moov"), at("mdat"));
  EXPECT_EQ(at("moof"), static_cast<long>(boxes.size())) << "fragments left in the finished file";
}

class LosslessMkv : public ::testing::Test {
 protected:
  sound_fixtures::TempFolder folder_;
};

TEST_F(LosslessMkv, FramesEqualTheY4msAndTheSoundIsTheMixAfterItsSilence) {
  const std::vector<platform::vga::IndexedFrame> frames = Frames(70);
  const std::vector<std::int16_t> tone = Tone(kMix.rate_hz / 4);
  // The same input goes through both writers, and the Y4M serves as the reference for the
  // pictures. Write asserts its sound calls too, so the Y4M writer has to accept sound although
  // the test reads only pictures from it.
  for (const VideoFormat format : {VideoFormat::Mkv, VideoFormat::Y4m}) {
    auto video = platform::capture::OpenVideoWriter(folder_ / (format == VideoFormat::Mkv ? "v.mkv" : "v.y4m"), format, 1);
    ASSERT_TRUE(video) << video.failure().reason;
    Write(**video, frames, 35, tone);
  }
  const DecodedVideo decoded = DecodeVideo(folder_ / "v.mkv", true);
  const std::vector<std::vector<std::uint8_t>> y4m = testing_support::Y4mPictures(folder_ / "v.y4m");
  ASSERT_EQ(y4m.size(), 70u);
  ASSERT_EQ(decoded.pictures.size(), y4m.size());
  for (std::size_t i = 0; i < y4m.size(); ++i) EXPECT_TRUE(decoded.pictures[i] == y4m[i]) << "frame " << i;

  // Half a second of silence, the tone, silence to the end of the last frame.
  const std::size_t silence = 35 * kMix.rate_hz / 70;
  ASSERT_EQ(decoded.samples.size(), static_cast<std::size_t>(kMix.rate_hz));
  for (std::size_t i = 0; i < decoded.samples.size(); ++i) {
    const bool in_tone = i >= silence && i < silence + tone.size();
    ASSERT_EQ(decoded.samples[i], in_tone ? tone[i - silence] : 0) << "sample " << i;
  }
}

TEST_F(LosslessMkv, WithoutSoundTheTrackIsSilentAndAsLong) {
  const std::string file = folder_ / "quiet.mkv";
  {
    auto video = platform::capture::OpenVideoWriter(file, VideoFormat::Mkv, 1);
    ASSERT_TRUE(video);
    // With -1 Write never calls StartSound, so the writer learns no format and has to choose one
    // for the silent track.
    Write(**video, Frames(35), -1, {});
  }
  const DecodedVideo decoded = DecodeVideo(file);
  ASSERT_NE(decoded.First(false), nullptr);
  // 35 pictures last half a second, which is 24,000 sample frames at 48,000 Hz. The samples
  // compared below are interleaved, two for each of these, hence 48,000 values.
  EXPECT_EQ(decoded.First(false)->frames, 48'000 / 2);
  EXPECT_EQ(decoded.samples, std::vector<std::int16_t>(48'000, 0));
}

TEST(VideoWriter, ScaleMultipliesTheSize) {
  sound_fixtures::TempFolder folder;
  auto video = platform::capture::OpenVideoWriter(folder / "big.mp4", VideoFormat::Mp4, 2);
  ASSERT_TRUE(video);
  Write(**video, Frames(12), -1, {});
  // The writer still exists here, but Finish, called in Write, has already put the file in place.
  const DecodedVideo decoded = DecodeVideo(folder / "big.mp4");
  ASSERT_NE(decoded.First(true), nullptr);
  EXPECT_EQ(decoded.First(true)->width, 1280);
  EXPECT_EQ(decoded.First(true)->height, 960);
}

TEST(VideoWriter, AFileThatCannotBeMadeFailsWithTheSystemsReason) {
  sound_fixtures::TempFolder folder;
  for (const VideoFormat format : {VideoFormat::Mp4, VideoFormat::WebM, VideoFormat::Mkv, VideoFormat::Y4m}) {
    // The folder "missing" is never made, so the failure must come from opening, not from the
    // first write. The format is passed on its own, so the .mkv ending serves for all four.
    auto video = platform::capture::OpenVideoWriter(folder / "missing/v.mkv", format, 1);
    ASSERT_FALSE(video);
    EXPECT_EQ(video.failure().system_error, ENOENT) << video.failure().reason;
  }
}

TEST(VideoFormats, AreToldByTheFilesEnding) {
  using platform::capture::VideoFormatOfFile;
  EXPECT_EQ(VideoFormatOfFile("a.mp4"), VideoFormat::Mp4);
  // Only the ending of the last path component counts, not a dot in a folder's name.
  EXPECT_EQ(VideoFormatOfFile("dir.mkv/a.webm"), VideoFormat::WebM);
  EXPECT_EQ(VideoFormatOfFile("a.mkv"), VideoFormat::Mkv);
  EXPECT_EQ(VideoFormatOfFile("a.y4m"), VideoFormat::Y4m);
  // A name that is nothing but a dot and letters has no ending, as std::filesystem::path also sees
  // it.
  EXPECT_EQ(VideoFormatOfFile(".mp4"), std::nullopt);
  EXPECT_EQ(VideoFormatOfFile("a.avi"), std::nullopt);
  EXPECT_EQ(VideoFormatOfFile("a.MP4"), VideoFormat::Mp4) << "endings in any letter case";
  // A device or a pipe has no ending to tell: it gets the stream format. A folder gets none.
  EXPECT_EQ(VideoFormatOfFile("/dev/null"), VideoFormat::Y4m);
  EXPECT_EQ(VideoFormatOfFile("/"), std::nullopt);
}

}  // namespace

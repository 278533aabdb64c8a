// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A video file read back with libavformat and libavcodec, as a player would.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedStream {
  bool video = false;
  std::string codec;
  std::string pixel_format;  // video only
  int width = 0, height = 0;
  int frame_rate_num = 0, frame_rate_den = 1;
  int rate_hz = 0, channels = 0;  // audio only
  std::int64_t frames = 0;        // pictures, or samples per channel, as decoded
  double seconds() const;         // frames over the frame rate or the sample rate
  // Where the container says the stream ends (the last packet's time plus its duration): a
  // player trims an encoder's padding of the last sound frame by it.
  double end_seconds = 0;
};

struct DecodedVideo {
  std::vector<DecodedStream> streams;
  std::vector<std::vector<std::uint8_t>> pictures;  // yuv444p pictures, planes one after another
  std::vector<std::int16_t> samples;                // interleaved, when the sound decodes to 16 bits
  const DecodedStream* First(bool video) const;
};

// Fails the test (and returns what it has) when the file cannot be read.
DecodedVideo DecodeVideo(const std::filesystem::path& file, bool keep_pictures = false);

// The pictures of a YUV4MPEG2 file, each its three planes.
std::vector<std::vector<std::uint8_t>> Y4mPictures(const std::filesystem::path& file);

}  // namespace testing_support

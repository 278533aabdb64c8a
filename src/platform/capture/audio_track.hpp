// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sound of an encoded video: the mix (16-bit, interleaved, at the mixing rate) converted to
// what the codec takes, cut into the codec's frames and written to the muxer.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio.hpp"
#include "platform/capture/av_handles.hpp"
#include "platform/failure.hpp"

namespace platform::capture {

struct AudioCodecChoice {
  const char* encoder = "flac";
  std::optional<int> rate_hz;  // nullopt: the mix's own rate, kept exact
  std::int64_t bit_rate = 0;   // 0 for a lossless codec
};

class AudioTrack {
 public:
  // Adds the stream to `output` (before its header is written) in the codec's format for a mix
  // of `mix` format.
  static Result<std::unique_ptr<AudioTrack>> Open(AVFormatContext& output, const AudioCodecChoice& codec,
                                                  const AudioFormat& mix);
  AudioTrack(AVFormatContext& output, AVStream& stream, av::CodecContext context);

  // `frames` of silence at the mix's rate.
  Result<void> AddSilence(std::int64_t frames);
  Result<void> AddMix(std::span<const std::int16_t> interleaved);
  // Pads with silence (or cuts what is still unencoded) to `seconds_num / seconds_den` seconds,
  // then drains the encoder.
  Result<void> Finish(std::int64_t seconds_num, std::int64_t seconds_den);

  const AudioFormat& mix() const { return mix_; }
  // Another format for the mix, before any of it (or its silence) went in: when the track had to
  // be made before the mix's format was known.
  Result<void> UseMix(const AudioFormat& mix);

 private:
  Result<void> Queue(const std::uint8_t* const* data, int frames);
  Result<void> EncodeFull(bool all);
  Result<void> Send(const AVFrame* frame);

  AVFormatContext& output_;
  AVStream& stream_;
  av::CodecContext context_;
  AudioFormat mix_;
  av::Resample resample_;  // none when the mix is already in the codec's format
  av::Fifo fifo_;
  av::Frame frame_;
  av::Packet packet_;
  std::int64_t queued_frames_ = 0;  // at the codec's rate, all that went into the fifo
  std::int64_t next_pts_ = 0;
  av::Frame converted_;  // the resampler's output
};

}  // namespace platform::capture

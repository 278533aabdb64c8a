// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/audio_track.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace platform::capture {

namespace {

// Turns the 16-bit mix into an encoded sound stream in the muxer's output. Samples enter through
// AddMix or AddSilence, pass through the resampler if the formats differ, and wait in a fifo until
// EncodeFull can cut a codec frame and Send can write its packets. Two counters, both at the
// codec's rate, follow this path: queued_frames_ for what entered the fifo and next_pts_ for what
// was cut from it. Open comes first, UseMix may change the format only before anything is queued,
// and Finish comes last.
constexpr int kVariableFrameSize = 4096;
// Bounds the silence buffers, however long the requested silence is.
constexpr int kSilenceChunkFrames = 4096;

// Prefers 16-bit interleaved samples and otherwise takes the first format the codec lists; a codec
// without a list is given 16-bit too.
AVSampleFormat SampleFormatFor(const AVCodec& codec) {
  if (!codec.sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
    if (*f == AV_SAMPLE_FMT_S16) return *f;  // the mix's own samples, nothing rounded
  }
  return codec.sample_fmts[0];
}

// Meaningful only after the encoder is open, because opening sets frame_size. A codec with fixed
// frames of 1024 gives 1024; one that takes any length gives 4096.
int FrameSize(const AVCodecContext& context) {
  const bool variable = (context.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
  return context.frame_size > 0 && !variable ? context.frame_size : kVariableFrameSize;
}

}  // namespace

Result<std::unique_ptr<AudioTrack>> AudioTrack::Open(AVFormatContext& output,
                                                     const AudioCodecChoice& choice,
                                                     const AudioFormat& mix) {
  // Read before the encoder opens, since the flag must be set by then for the codec headers to go
  // into extradata.
  const bool global_header = (output.oformat->flags & AVFMT_GLOBALHEADER) != 0;
  const int rate_hz = choice.rate_hz.value_or(mix.rate_hz);
  const int channels = choice.rate_hz ? 2 : mix.channels;  // lossy codecs get stereo, as players expect
  Result<av::CodecContext> context = av::OpenEncoder(choice.encoder, [&](AVCodecContext& c) {
    c.sample_rate = rate_hz;
    av_channel_layout_default(&c.ch_layout, channels);
    c.sample_fmt = SampleFormatFor(*c.codec);
    c.bit_rate = choice.bit_rate;
    // One tick per sample frame, which lets next_pts_ simply count frames.
    c.time_base = AVRational{1, rate_hz};
    if (global_header) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  });
  if (!context) return context.failure();
  AVStream* stream = avformat_new_stream(&output, nullptr);
  if (!stream) return Failure{"out of memory for the sound track"};
  stream->time_base = (*context)->time_base;
  if (const int error = avcodec_parameters_from_context(stream->codecpar, context->get()); error < 0)
    return av::AvFailure("cannot describe the sound track", error);

  auto track = std::make_unique<AudioTrack>(output, *stream, std::move(*context));
  if (Result<void> used = track->UseMix(mix); !used) return used.failure();
  // The local context was moved into the track and is empty now, so the track's own is used.
  const AVCodecContext& c = *track->context_;
  // One codec frame is only the starting size; the fifo grows when a write needs more.
  track->fifo_.reset(av_audio_fifo_alloc(c.sample_fmt, c.ch_layout.nb_channels, FrameSize(c)));
  track->frame_.reset(av_frame_alloc());
  track->converted_.reset(av_frame_alloc());
  track->packet_.reset(av_packet_alloc());
  if (!track->fifo_ || !track->frame_ || !track->converted_ || !track->packet_)
    return Failure{"out of memory for the sound track"};
  return track;
}

// Leaves the fifo, frames and packet null; Open fills them before handing the track out.
AudioTrack::AudioTrack(AVFormatContext& output, AVStream& stream, av::CodecContext context)
    : output_(output), stream_(stream), context_(std::move(context)) {}

Result<void> AudioTrack::UseMix(const AudioFormat& mix) {
  // Frames already queued were converted from the old format, so a change is refused from then on.
  if (queued_frames_ > 0) return Failure{"the sound changed its format during the video"};
  mix_ = mix;
  resample_.reset();
  AVCodecContext& c = *context_;
  // All three properties must match to go without a resampler: a 44,100 Hz stereo mix needs none
  // for a 16-bit codec at that rate and layout, but does for one at 48,000 Hz.
  if (c.sample_rate == mix.rate_hz && c.ch_layout.nb_channels == mix.channels && c.sample_fmt == AV_SAMPLE_FMT_S16)
    return {};
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, mix.channels);
  SwrContext* resample = nullptr;
  int error = swr_alloc_set_opts2(&resample, &c.ch_layout, c.sample_fmt, c.sample_rate, &in_layout,
                                  AV_SAMPLE_FMT_S16, mix.rate_hz, 0, nullptr);
  // Takes ownership before the error checks, so a failed set-up is freed as well.
  resample_.reset(resample);
  if (error >= 0) error = swr_init(resample);
  if (error < 0) return av::AvFailure("cannot convert the mix for the sound track", error);
  return {};
}

// Goes through AddMix so that silence is resampled like sound. 10,000 frames go in as 4096, 4096
// and 1808; zero or a negative count adds nothing.
Result<void> AudioTrack::AddSilence(std::int64_t frames) {
  const std::vector<std::int16_t> zeros(static_cast<std::size_t>(kSilenceChunkFrames * mix_.channels), 0);
  while (frames > 0) {
    const std::int64_t chunk = std::min<std::int64_t>(frames, kSilenceChunkFrames);
    if (Result<void> added = AddMix(std::span(zeros).first(static_cast<std::size_t>(chunk * mix_.channels)));
        !added)
      return added;
    frames -= chunk;
  }
  return {};
}

Result<void> AudioTrack::AddMix(std::span<const std::int16_t> interleaved) {
  // A frame is one sample per channel; seven stereo samples make three frames and the odd one is
  // ignored.
  const int frames = static_cast<int>(interleaved.size() / static_cast<std::size_t>(mix_.channels));
  if (frames <= 0) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(interleaved.data());
  if (!resample_) {
    // Interleaved samples form a single plane, so one pointer is enough.
    const std::array<const std::uint8_t*, 1> planes{bytes};
    return Queue(planes.data(), frames);
  }
  std::array<const std::uint8_t*, 1> in{bytes};
  // An upper bound that includes samples the resampler still holds from earlier calls.
  const int room = swr_get_out_samples(resample_.get(), frames);
  // Here nb_samples is the buffer's capacity, not the amount converted. The buffer is reused and
  // replaced only when too small; unref clears the fields, so they are set again before
  // allocating.
  if (converted_->nb_samples < room) {
    av_frame_unref(converted_.get());
    converted_->format = context_->sample_fmt;
    converted_->nb_samples = room;
    if (const int error = av_channel_layout_copy(&converted_->ch_layout, &context_->ch_layout); error < 0)
      return av::AvFailure("cannot convert the mix", error);
    if (const int error = av_frame_get_buffer(converted_.get(), 0); error < 0)
      return av::AvFailure("cannot convert the mix", error);
  }
  // May give fewer frames than there is room for; what the resampler keeps back comes out in later
  // calls or in Finish.
  const int made = swr_convert(resample_.get(), converted_->extended_data, room, in.data(), frames);
  if (made < 0) return av::AvFailure("cannot convert the mix", made);
  return Queue(converted_->extended_data, made);
}

Result<void> AudioTrack::Queue(const std::uint8_t* const* data, int frames) {
  // The fifo's interface takes non-const pointers but only reads them.
  void** planes = reinterpret_cast<void**>(const_cast<std::uint8_t**>(data));
  if (av_audio_fifo_write(fifo_.get(), planes, frames) < frames) return Failure{"out of memory for the sound"};
  // Counted before encoding, so the total includes frames that have already left the fifo.
  queued_frames_ += frames;
  return EncodeFull(false);
}

// Without `all`, a remainder shorter than a codec frame stays queued: 2500 frames at a size of
// 1024 give two frames and leave 452. With `all`, those 452 go out as a short last frame.
Result<void> AudioTrack::EncodeFull(bool all) {
  const int frame_size = FrameSize(*context_);
  while (av_audio_fifo_size(fifo_.get()) >= frame_size || (all && av_audio_fifo_size(fifo_.get()) > 0)) {
    const int frames = std::min(frame_size, av_audio_fifo_size(fifo_.get()));
    // Each round gets a fresh buffer, because the encoder may still hold a reference to the
    // previous one.
    av_frame_unref(frame_.get());
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    frame_->nb_samples = frames;
    if (const int error = av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout); error < 0)
      return av::AvFailure("cannot encode the sound", error);
    if (const int error = av_frame_get_buffer(frame_.get(), 0); error < 0)
      return av::AvFailure("cannot encode the sound", error);
    if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->extended_data), frames) < frames)
      return Failure{"cannot encode the sound"};
    frame_->pts = next_pts_;
    next_pts_ += frames;
    if (Result<void> sent = Send(frame_.get()); !sent) return sent;
  }
  return {};
}

// A null frame tells the encoder that no more input follows, so it gives out what it has delayed.
Result<void> AudioTrack::Send(const AVFrame* frame) {
  if (const int error = avcodec_send_frame(context_.get(), frame); error < 0)
    return av::AvFailure("cannot encode the sound", error);
  for (;;) {
    const int error = avcodec_receive_packet(context_.get(), packet_.get());
    // The first means the encoder wants more input, the second that it is fully drained; both end
    // the loop normally.
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return {};
    if (error < 0) return av::AvFailure("cannot encode the sound", error);
    // The muxer may have replaced the stream's time base when it wrote the header, so encoder
    // ticks are converted.
    av_packet_rescale_ts(packet_.get(), context_->time_base, stream_.time_base);
    packet_->stream_index = stream_.index;
    // Takes over the packet's data and leaves the packet blank for the next round.
    if (const int written = av_interleaved_write_frame(&output_, packet_.get()); written < 0)
      return av::AvFailure("", written);
  }
}

// The resampler's tail is queued first so that the length is measured on everything; `seconds_den`
// must not be zero.
Result<void> AudioTrack::Finish(std::int64_t seconds_num, std::int64_t seconds_den) {
  if (resample_) {
    // What the resampler still holds.
    const int room = swr_get_out_samples(resample_.get(), 0);
    if (room > 0) {
      av::Frame rest(av_frame_alloc());
      if (!rest) return Failure{"out of memory for the sound"};
      rest->format = context_->sample_fmt;
      rest->nb_samples = room;
      if (av_channel_layout_copy(&rest->ch_layout, &context_->ch_layout) < 0 ||
          av_frame_get_buffer(rest.get(), 0) < 0)
        return Failure{"out of memory for the sound"};
      // Null input makes the resampler flush its remaining samples.
      const int made = swr_convert(resample_.get(), rest->extended_data, room, nullptr, 0);
      if (made > 0) {
        if (Result<void> queued = Queue(rest->extended_data, made); !queued) return queued;
      }
    }
  }
  // Multiplying first keeps fractions of a second: 5/2 seconds at 44,100 Hz is 110,250 frames.
  const std::int64_t wanted = seconds_num * context_->sample_rate / seconds_den;
  if (queued_frames_ > wanted) {
    // Frames already encoded cannot be taken back: with 300 too many and 200 in the fifo, only 200
    // are removed.
    const int excess = static_cast<int>(std::min<std::int64_t>(queued_frames_ - wanted, av_audio_fifo_size(fifo_.get())));
    av_audio_fifo_drain(fifo_.get(), excess);
    queued_frames_ -= excess;
  }
  // Pads directly in the codec's format and rate, as the resampler has already been flushed.
  while (queued_frames_ < wanted) {
    const int frames = static_cast<int>(std::min<std::int64_t>(wanted - queued_frames_, kSilenceChunkFrames));
    av::Frame zeros(av_frame_alloc());
    if (!zeros) return Failure{"out of memory for the sound"};
    zeros->format = context_->sample_fmt;
    zeros->nb_samples = frames;
    if (av_channel_layout_copy(&zeros->ch_layout, &context_->ch_layout) < 0 ||
        av_frame_get_buffer(zeros.get(), 0) < 0)
      return Failure{"out of memory for the sound"};
    // Silence is not zero bytes in every sample format, so FFmpeg fills it in for this one.
    av_samples_set_silence(zeros->extended_data, 0, frames, context_->ch_layout.nb_channels,
                           context_->sample_fmt);
    if (Result<void> queued = Queue(zeros->extended_data, frames); !queued) return queued;
  }
  // The short last frame must go in before the null frame, after which the encoder accepts no
  // more.
  if (Result<void> encoded = EncodeFull(true); !encoded) return encoded;
  return Send(nullptr);
}

}  // namespace platform::capture

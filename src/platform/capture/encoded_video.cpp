// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/encoded_video.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>
#include <utility>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/capture/mp4_fast_start.hpp"

namespace platform::capture {

namespace {

struct Option {
  const char* name;
  const char* value;
};

struct Recipe {
  const char* muxer;
  const char* video_encoder;
  AVPixelFormat pixels;
  std::array<Option, 5> video_options;  // empty names are unused
  AudioCodecChoice sound;
};

// MP4 and WebM are for watching and uploading: 4:2:0, a quality target rather than a bit rate,
// and 48 kHz stereo sound. The MKV keeps every pixel (H.264 with quantiser 0, lossless and many
// times smaller than FFV1 on screens that change little from frame to frame) and every sample.
Recipe RecipeOf(VideoFormat format) {
  switch (format) {
    case VideoFormat::Mp4:
      // bench/video.sh: as close to the lossless picture (SSIM) as superfast at crf 20 with
      // AAC at 160 kb/s, in about a quarter fewer bytes, still many times faster than real time.
      return {"mp4", "libx264", AV_PIX_FMT_YUV420P, {{{"preset", "fast"}, {"crf", "18.5"}}},
              {"aac", 48'000, 128'000}};
    case VideoFormat::WebM:
      return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P,
              {{{"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}, {"tile-columns", "1"}, {"crf", "32"}}},
              {"libopus", 48'000, 128'000}};
    case VideoFormat::Mkv:
    case VideoFormat::Y4m:
      break;
  }
  return {"matroska", "libx264", AV_PIX_FMT_YUV444P, {{{"preset", "superfast"}, {"qp", "0"}}},
          {"flac", std::nullopt, 0}};
}

// The sound's format when the run never opened one: what players expect.
constexpr AudioFormat kSilentTrack{48'000, 2};
// Video held back while the sound's format is unknown; past this the track is made without it.
constexpr std::int64_t kLargestHeldBytes = std::int64_t{64} << 20;

constexpr AVRational kFrameTime{1, kVideoFramesPerSecond};

// Frame threads, which compress better than slices and were faster here. On these pictures,
// which change little, more than four make x264 slower rather than faster (20 s of the scene
// at 640x480: 1.4 s with 4, 1.9 s with 8, on a busy 15-core machine), and the video's own
// thread needs a core too.
int EncoderThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

// What a kill loses is the cluster or fragment being gathered (the muxers hand over whole
// ones) and the few frames in the encoders: at most a second of either, counted in the
// video's own time, which is the run's virtual time. The wall clock would not do: a headless
// run makes minutes of video in a second.
void SetGrowingOptions(VideoFormat format, av::Dictionary& options) {
  if (format == VideoFormat::Mp4) {
    options.Set("movflags", "+empty_moov+delay_moov+default_base_moof");
    options.Set("frag_duration", "1000000");  // microseconds
  } else {
    options.Set("cluster_time_limit", "1000");  // milliseconds
  }
}

Result<void> WriteHeader(AVFormatContext& output, VideoFormat format) {
  output.flush_packets = 1;  // each packet's bytes go to the system when it is written
  av::Dictionary options;
  SetGrowingOptions(format, options);
  if (const int error = avformat_write_header(&output, options.get()); error < 0) return av::AvFailure("", error);
  return {};
}

// A file that can be written again from its start (not a pipe).
bool Rewritable(std::FILE* file) { return lseek(fileno(file), 0, SEEK_CUR) >= 0; }

}  // namespace

EncodedVideo::EncodedVideo(VideoFormat format, int scale) : format_(format), picture_(scale) {}

Result<std::unique_ptr<EncodedVideo>> EncodedVideo::Open(const std::string& path, VideoFormat format,
                                                         int scale) {
  av_log_set_level(AV_LOG_QUIET);  // failures come back as results, told by the program's top
  auto video = std::make_unique<EncodedVideo>(format, scale);
  const Recipe recipe = RecipeOf(format);
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  video->file_ = std::move(*file);
  // The muxer knows the file by the name it is written under: MP4's fast start reopens it.
  const std::string& writing = video->file_.writing_path();
  AVFormatContext* output = nullptr;
  if (const int error = avformat_alloc_output_context2(&output, nullptr, recipe.muxer, writing.c_str());
      error < 0)
    return av::AvFailure("cannot make the video file", error);
  video->output_.reset(output);

  const bool global_header = (output->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  const VideoPicture& picture = video->picture_;
  Result<av::CodecContext> encoder = av::OpenEncoder(recipe.video_encoder, [&](AVCodecContext& c) {
    c.width = picture.width();
    c.height = picture.height();
    c.pix_fmt = recipe.pixels;
    c.time_base = kFrameTime;
    c.framerate = AVRational{kVideoFramesPerSecond, 1};
    c.gop_size = 5 * kVideoFramesPerSecond;  // a key frame every 5 s, for seeking
    c.bit_rate = 0;
    c.thread_count = EncoderThreads();
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_SMPTE170M;
    c.color_primaries = AVCOL_PRI_SMPTE170M;
    c.color_trc = AVCOL_TRC_SMPTE170M;
    c.sample_aspect_ratio = AVRational{1, 1};
    if (global_header) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    for (const Option& option : recipe.video_options) {
      if (option.name) av_opt_set(c.priv_data, option.name, option.value, 0);
    }

  });
  if (!encoder) return encoder.failure();
  video->video_ = std::move(*encoder);
  video->video_stream_ = avformat_new_stream(output, nullptr);
  if (!video->video_stream_) return Failure{"out of memory for the video"};
  video->video_stream_->time_base = kFrameTime;
  video->video_stream_->avg_frame_rate = video->video_->framerate;
  if (const int error = avcodec_parameters_from_context(video->video_stream_->codecpar, video->video_.get());
      error < 0)
    return av::AvFailure("cannot describe the video track", error);

  video->frame_.reset(av_frame_alloc());
  video->packet_.reset(av_packet_alloc());
  if (!video->frame_ || !video->packet_) return Failure{"out of memory for the video"};
  video->frame_->format = recipe.pixels;
  video->frame_->width = picture.width();
  video->frame_->height = picture.height();
  if (const int error = av_frame_get_buffer(video->frame_.get(), 0); error < 0)
    return av::AvFailure("out of memory for the video", error);
  if (Rewritable(video->file_.get())) {
    if (Result<void> opened = video->OpenPicturesOnly(); !opened) return opened.failure();
  }
  return video;
}

Result<void> EncodedVideo::OpenPicturesOnly() {
  const std::string& writing = file_.writing_path();
  AVFormatContext* output = nullptr;
  if (const int error = avformat_alloc_output_context2(&output, output_->oformat, nullptr, writing.c_str()); error < 0)
    return av::AvFailure("cannot make the video file", error);
  pictures_only_.reset(output);
  if (const int error = avio_open(&output->pb, writing.c_str(), AVIO_FLAG_WRITE); error < 0)
    return av::AvFailure("", error);
  pictures_only_stream_ = avformat_new_stream(output, nullptr);
  if (!pictures_only_stream_) return Failure{"out of memory for the video"};
  pictures_only_stream_->time_base = video_stream_->time_base;
  pictures_only_stream_->avg_frame_rate = video_stream_->avg_frame_rate;
  if (const int error = avcodec_parameters_copy(pictures_only_stream_->codecpar, video_stream_->codecpar); error < 0)
    return av::AvFailure("cannot describe the video track", error);
  return WriteHeader(*output, format_);
}

Result<void> EncodedVideo::WriteFrame(const vga::IndexedFrame& screen) {
  if (finished_) return Failure{"the video file is finished"};
  if (Result<void> made = picture_.Make(screen); !made) return made;
  // The encoder may still hold the last frame; an unchanged one it does not is sent again as is.
  if (picture_.changed() || !av_frame_is_writable(frame_.get())) {
    if (Result<void> filled = Fill(); !filled) return filled;
  }
  frame_->pts = frames_++;
  if (Result<void> encoded = Encode(frame_.get()); !encoded) return encoded;
  if (!started_ && held_bytes_ > kLargestHeldBytes) return Start(kSilentTrack);
  return {};
}

Result<void> EncodedVideo::Fill() {
  if (const int error = av_frame_make_writable(frame_.get()); error < 0)
    return av::AvFailure("out of memory for the video", error);
  picture_.CopyTo({frame_->data[0], frame_->data[1], frame_->data[2]},
                  {frame_->linesize[0], frame_->linesize[1], frame_->linesize[2]},
                  frame_->format == AV_PIX_FMT_YUV420P);
  return {};
}

Result<void> EncodedVideo::Encode(const AVFrame* frame) {
  if (const int error = avcodec_send_frame(video_.get(), frame); error < 0)
    return av::AvFailure("cannot encode the video", error);
  for (;;) {
    const int error = avcodec_receive_packet(video_.get(), packet_.get());
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return {};
    if (error < 0) return av::AvFailure("cannot encode the video", error);
    if (!started_) {
      av::Packet held(av_packet_alloc());
      if (!held) return Failure{"out of memory for the video"};
      av_packet_move_ref(held.get(), packet_.get());
      held_bytes_ += held->size;
      if (pictures_only_) {
        if (const int referred = av_packet_ref(packet_.get(), held.get()); referred < 0)
          return av::AvFailure("out of memory for the video", referred);
        if (Result<void> written = Write(*pictures_only_, *pictures_only_stream_, *packet_); !written) return written;
      }
      held_.push_back(std::move(held));
      continue;
    }
    if (Result<void> written = Write(*output_, *video_stream_, *packet_); !written) return written;
  }
}

Result<void> EncodedVideo::Write(AVFormatContext& output, AVStream& stream, AVPacket& packet) {
  av_packet_rescale_ts(&packet, video_->time_base, stream.time_base);
  packet.stream_index = stream.index;
  if (const int error = av_interleaved_write_frame(&output, &packet); error < 0) return av::AvFailure("", error);
  return {};
}

Result<void> EncodedVideo::Start(const AudioFormat& mix) {
  pictures_only_.reset();  // the file starts again, whole
  if (const int error = avio_open(&output_->pb, file_.writing_path().c_str(), AVIO_FLAG_WRITE); error < 0)
    return av::AvFailure("", error);
  Result<std::unique_ptr<AudioTrack>> sound = AudioTrack::Open(*output_, RecipeOf(format_).sound, mix);
  if (!sound) return sound.failure();
  sound_ = std::move(*sound);
  if (Result<void> written = WriteHeader(*output_, format_); !written) return written;
  started_ = true;
  for (av::Packet& held : held_) {
    if (Result<void> written = Write(*output_, *video_stream_, *held); !written) return written;
  }
  held_.clear();
  held_bytes_ = 0;
  return {};
}

Result<void> EncodedVideo::StartSound(const AudioFormat& format, std::int64_t silence_frames) {
  if (finished_) return Failure{"the video file is finished"};
  if (!started_) {
    if (Result<void> started = Start(format); !started) return started;
  }
  if (sound_->mix().rate_hz != format.rate_hz || sound_->mix().channels != format.channels) {
    if (Result<void> used = sound_->UseMix(format); !used) return used;
  }
  return sound_->AddSilence(silence_frames);
}

Result<void> EncodedVideo::WriteSound(std::span<const std::int16_t> interleaved) {
  if (!started_ || finished_) return Failure{"the sound has not started"};
  return sound_->AddMix(interleaved);
}

Result<void> EncodedVideo::Finish() {
  if (finished_) return {};
  finished_ = true;
  if (!started_) {
    if (Result<void> started = Start(kSilentTrack); !started) return started;
  }
  if (Result<void> flushed = Encode(nullptr); !flushed) return flushed;
  if (Result<void> sound = sound_->Finish(frames_, kVideoFramesPerSecond); !sound) return sound;
  if (const int error = av_write_trailer(output_.get()); error < 0)
    return av::AvFailure("", error);
  if (const int error = avio_closep(&output_->pb); error < 0)
    return av::AvFailure("", error);
  if (format_ == VideoFormat::Mp4 && file_.renamed_at_close()) return PutMp4InPlace();
  // On a pipe, or where only the file itself may be written, an MP4 stays fragmented.
  return CloseOutputFile(std::move(file_));
}

Result<void> EncodedVideo::PutMp4InPlace() {
  if (Result<void> copied = WriteFastStartMp4(file_.writing_path(), *output_, file_.path(), frames_, kFrameTime);
      !copied) {
    // Kept as it is, fragmented, rather than lost: it has every frame and plays nearly everywhere.
    return CloseOutputFile(std::move(file_));
  }
  file_.reset();  // the fragmented one is not needed any more
  return {};
}

std::int64_t EncodedVideo::bytes_written() const {
  const std::int64_t written = output_ && output_->pb ? avio_tell(output_->pb) : 0;
  return written + held_bytes_;
}

}  // namespace platform::capture

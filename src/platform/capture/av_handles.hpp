// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Owners of FFmpeg's objects, and FFmpeg's error codes as failures. Only capture/ sees FFmpeg.
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "platform/failure.hpp"

namespace platform::capture::av {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResampleFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoFree {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
// The muxer and the file it writes.
struct OutputFree {
  void operator()(AVFormatContext* context) const {
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};

// Options handed to FFmpeg, freed with what FFmpeg left of them.
class Dictionary {
 public:
  Dictionary() = default;
  ~Dictionary() { av_dict_free(&entries_); }
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  void Set(const char* key, const char* value) { av_dict_set(&entries_, key, value, 0); }
  AVDictionary** get() { return &entries_; }

 private:
  AVDictionary* entries_ = nullptr;
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Resample = std::unique_ptr<SwrContext, ResampleFree>;
using Fifo = std::unique_ptr<AVAudioFifo, FifoFree>;
using Output = std::unique_ptr<AVFormatContext, OutputFree>;

// "what: FFmpeg's reason" (only the reason when `what` is empty), with the errno when FFmpeg
// carries one.
inline Failure AvFailure(const std::string& what, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  const int system_error = error < 0 && AVUNERROR(error) < 4096 ? AVUNERROR(error) : 0;
  return {what.empty() ? std::string(text) : what + ": " + text, system_error};
}

// An encoder by name, opened with `setup` applied first; fails when FFmpeg was built without it.
template <typename Setup>
Result<CodecContext> OpenEncoder(const char* name, Setup&& setup) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) return Failure{std::string("this FFmpeg has no ") + name + " encoder"};
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) return Failure{"out of memory for the encoder"};
  setup(*context);
  if (const int error = avcodec_open2(context.get(), codec, nullptr); error < 0)
    return AvFailure(std::string("cannot start the ") + name + " encoder", error);
  return context;
}

}  // namespace platform::capture::av

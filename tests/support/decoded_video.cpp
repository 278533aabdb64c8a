// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/decoded_video.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace testing_support {

namespace {

// The deleters let unique_ptr own FFmpeg's objects. The free functions take the address of a
// pointer in order to null it; here that is the parameter, a copy, which is enough because
// unique_ptr gives up its own pointer.
struct InputClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Adds one decoded frame to its stream: a video frame counts as one picture, a sound frame as
// nb_samples samples per channel. Pictures are copied, and their format checked, only on request.
void Take(const AVFrame& frame, DecodedStream& stream, DecodedVideo& decoded, bool keep_pictures) {
  if (stream.video) {
    ++stream.frames;
    if (!keep_pictures) return;
    EXPECT_EQ(frame.format, AV_PIX_FMT_YUV444P);
    std::vector<std::uint8_t> picture;
    for (int plane = 0; plane < 3; ++plane) {
      for (int y = 0; y < frame.height; ++y) {
        // linesize may be larger than the width because rows can be padded, so each row is copied
        // separately and only its first `width` bytes. In yuv444p all three planes have the full
        // size.
        const std::uint8_t* row = frame.data[plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[plane];
        picture.insert(picture.end(), row, row + frame.width);
      }
    }
    decoded.pictures.push_back(std::move(picture));
    return;
  }
  stream.frames += frame.nb_samples;
  // Only packed 16-bit sound is kept, since data[0] then holds all channels interleaved. Other
  // formats are still counted above.
  if (frame.format == AV_SAMPLE_FMT_S16) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(frame.data[0]);
    decoded.samples.insert(decoded.samples.end(), samples,
                           samples + static_cast<std::ptrdiff_t>(frame.nb_samples) * frame.ch_layout.nb_channels);
  }
}

}  // namespace

// 60 pictures at 30/1 give 60 * 1 / 30 = 2 seconds. The max keeps a rate left at 0 from dividing
// by zero.
double DecodedStream::seconds() const {
  if (video) return static_cast<double>(frames) * frame_rate_den / std::max(1, frame_rate_num);
  return static_cast<double>(frames) / std::max(1, rate_hz);
}

// The pointer leads into `streams`, so it is good only while this object lives and the vector is
// unchanged; null when there is no such stream.
const DecodedStream* DecodedVideo::First(bool video) const {
  for (const DecodedStream& stream : streams) {
    if (stream.video == video) return &stream;
  }
  return nullptr;
}

// Describes every stream and opens a decoder for it, then feeds the packets through in file order.
// decoded.streams and decoders share the container's stream index, so both must grow together.
DecodedVideo DecodeVideo(const std::filesystem::path& file, bool keep_pictures) {
  DecodedVideo decoded;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, file.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << file;
    return decoded;
  }
  std::unique_ptr<AVFormatContext, InputClose> input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) ADD_FAILURE() << "no stream info in " << file;
  std::vector<std::unique_ptr<AVCodecContext, CodecFree>> decoders;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream& s = *input->streams[i];
    DecodedStream stream;
    stream.video = s.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    stream.codec = avcodec_get_name(s.codecpar->codec_id);
    if (stream.video) {
      const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(s.codecpar->format));
      stream.pixel_format = name ? name : "";
      stream.width = s.codecpar->width;
      stream.height = s.codecpar->height;
      stream.frame_rate_num = s.r_frame_rate.num;
      stream.frame_rate_den = s.r_frame_rate.den;
    } else {
      stream.rate_hz = s.codecpar->sample_rate;
      stream.channels = s.codecpar->ch_layout.nb_channels;
    }
    // Added before the decoder is opened, so a stream that cannot be decoded is still described in
    // the result.
    decoded.streams.push_back(stream);
    const AVCodec* codec = avcodec_find_decoder(s.codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecFree> context(avcodec_alloc_context3(codec));
    if (!codec || !context || avcodec_parameters_to_context(context.get(), s.codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
      ADD_FAILURE() << "cannot decode " << stream.codec;
      return decoded;
    }
    decoders.push_back(std::move(context));
  }
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  // One packet may yield no frame or several, so frames are taken until the decoder wants more
  // input or has ended; both are negative results.
  const auto drain = [&](std::size_t index) {
    while (avcodec_receive_frame(decoders[index].get(), frame.get()) >= 0) {
      Take(*frame, decoded.streams[index], decoded, keep_pictures);
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const auto index = static_cast<std::size_t>(packet->stream_index);
    if (index < decoded.streams.size() && packet->pts != AV_NOPTS_VALUE) {
      // Times are in units of the stream's time base: pts 3 and duration 1 at 1/2 end at 2.0
      // seconds. The maximum is kept because packets can come in decoding order, not display
      // order.
      const double end = static_cast<double>(packet->pts + packet->duration) *
                         av_q2d(input->streams[index]->time_base);
      decoded.streams[index].end_seconds = std::max(decoded.streams[index].end_seconds, end);
    }
    if (index < decoders.size() && avcodec_send_packet(decoders[index].get(), packet.get()) >= 0) drain(index);
    av_packet_unref(packet.get());
  }
  for (std::size_t index = 0; index < decoders.size(); ++index) {
    // A null packet tells the decoder that the input is over, which releases the frames it still
    // holds back.
    avcodec_send_packet(decoders[index].get(), nullptr);
    drain(index);
  }
  return decoded;
}

std::vector<std::vector<std::uint8_t>> Y4mPictures(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<std::uint8_t>> pictures;
  const std::size_t header_end = bytes.find('\n');
  int width = 0, height = 0;
  if (header_end == std::string::npos ||
      std::sscanf(bytes.c_str(), "YUV4MPEG2 W%d H%d", &width, &height) != 2) {
    ADD_FAILURE() << file << " is no YUV4MPEG2 file";
    return pictures;
  }
  // Three full planes at one byte per pixel: a 2 by 2 picture takes 12 bytes.
  const std::size_t picture_bytes = static_cast<std::size_t>(width) * height * 3;
  // Each record is the six bytes "FRAME\n" and then the picture, so 2 by 2 pictures start 18 bytes
  // apart. An incomplete record at the end is left out.
  for (std::size_t at = header_end + 1; at + 6 + picture_bytes <= bytes.size(); at += 6 + picture_bytes) {
    EXPECT_EQ(bytes.compare(at, 6, "FRAME\n"), 0);
    pictures.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at + 6),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 6 + picture_bytes));
  }
  return pictures;
}

}  // namespace testing_support

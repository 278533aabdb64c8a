// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/mp4_fast_start.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/capture/av_handles.hpp"
#include "platform/capture/output_file.hpp"

namespace platform::capture {

namespace {

// Remuxes one MP4 into another without decoding: the coded bytes pass through, while timestamps
// are rescaled and the container is rebuilt. WriteFastStartMp4 opens the source, recreates its
// tracks in a new muxer, writes the header, passes the packets across and ends with the trailer.
// Tracks are matched by index alone, so CopyStreams must accept the input before CopyPackets uses
// one index for both contexts. A failure at any step returns early and leaves the cleanup to the
// owning objects.
struct InputClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputClose>;

Result<Input> OpenFragmented(const std::string& path) {
  AVFormatContext* opened = nullptr;
  // The demuxer is named outright, so the choice does not hang on the file's name, which may end
  // in .part. On failure FFmpeg frees the context itself, leaving nothing to close.
  if (const int error = avformat_open_input(&opened, path.c_str(), av_find_input_format("mp4"), nullptr); error < 0)
    return av::AvFailure("cannot read the video back", error);
  return Input(opened);
}

// The output's streams as the fragments' muxer had them, codecs and time bases alike, but with
// the codec's set-up data as the file stores them, which is how the packets come back (H.264
// with lengths before its units rather than start codes).
Result<void> CopyStreams(const AVFormatContext& written_as, const AVFormatContext& input, AVFormatContext& output) {
  if (input.nb_streams != written_as.nb_streams) return Failure{"the video read back has other tracks"};
  for (unsigned i = 0; i < written_as.nb_streams; ++i) {
    const AVStream& from = *written_as.streams[i];
    const AVCodecParameters& stored = *input.streams[i]->codecpar;
    AVStream* to = avformat_new_stream(&output, nullptr);
    if (!to) return Failure{"out of memory for the video"};
    AVCodecParameters& codec = *to->codecpar;
    if (const int error = avcodec_parameters_copy(&codec, from.codecpar); error < 0)
      return av::AvFailure("cannot describe the video's tracks", error);
    // av_freep also nulls the pointer, so a track with no stored set-up data ends up with none.
    av_freep(&codec.extradata);
    codec.extradata_size = 0;
    if (stored.extradata_size > 0) {
      const auto size = static_cast<std::size_t>(stored.extradata_size);
      // FFmpeg's parsers may read past the end, so zeroed padding follows the data; extradata_size
      // leaves it out.
      codec.extradata = static_cast<std::uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!codec.extradata) return Failure{"out of memory for the video"};
      std::memcpy(codec.extradata, stored.extradata, size);
      codec.extradata_size = stored.extradata_size;
    }
    // Zero lets the muxer pick its own tag for the codec.
    codec.codec_tag = 0;
    to->time_base = from.time_base;
    to->avg_frame_rate = from.avg_frame_rate;
  }
  return {};
}

Result<void> Write(AVFormatContext& output, AVPacket& packet) {
  // The offset belonged to the source file; -1 means unknown.
  packet.pos = -1;
  if (const int error = av_interleaved_write_frame(&output, &packet); error < 0) return av::AvFailure("", error);
  return {};
}

// Each sound packet waits for the next, so that the last one is known and made to end at `end`.
Result<void> CopyPackets(AVFormatContext& input, AVFormatContext& output, std::int64_t end, AVRational unit) {
  std::vector<av::Packet> last_sound(input.nb_streams);
  av::Packet packet(av_packet_alloc());
  if (!packet) return Failure{"out of memory for the video"};
  for (;;) {
    const int read = av_read_frame(&input, packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return av::AvFailure("cannot read the video back", read);
    const auto index = static_cast<std::size_t>(packet->stream_index);
    // The header may have changed the output's time base, so it is read from the stream here. Held
    // packets are thus already in output units when their end is worked out.
    av_packet_rescale_ts(packet.get(), input.streams[index]->time_base, output.streams[index]->time_base);
    if (output.streams[index]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
      if (Result<void> written = Write(output, *packet); !written) return written;
      continue;
    }
    av::Packet& held = last_sound[index];
    if (held) {
      // Writing takes over the packet's data and leaves it blank, ready for the move below.
      if (Result<void> written = Write(output, *held); !written) return written;
    } else {
      held.reset(av_packet_alloc());
      if (!held) return Failure{"out of memory for the video"};
    }
    av_packet_move_ref(held.get(), packet.get());
  }
  for (std::size_t index = 0; index < last_sound.size(); ++index) {
    av::Packet& held = last_sound[index];
    if (!held) continue;
    // With `end` 100, `unit` 1/50 and a 1/48000 time base, end_ts is 96000; a last packet at 95232
    // then lasts 768 rather than 1024.
    const std::int64_t end_ts = av_rescale_q(end, unit, output.streams[index]->time_base);
    if (end_ts > held->pts) held->duration = end_ts - held->pts;
    if (Result<void> written = Write(output, *held); !written) return written;
  }
  return {};
}

}  // namespace

Result<void> WriteFastStartMp4(const std::string& fragmented, const AVFormatContext& written_as,
                               const std::string& path, std::int64_t end, AVRational unit) {
  Result<Input> input = OpenFragmented(fragmented);
  if (!input) return input.failure();
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  // FFmpeg writes through its own handle on this name; the stdio one stays unwritten and serves to
  // create the file and put it in place.
  const std::string& writing = file->writing_path();
  AVFormatContext* made = nullptr;
  if (const int error = avformat_alloc_output_context2(&made, nullptr, "mp4", writing.c_str()); error < 0)
    return av::AvFailure("cannot make the video file", error);
  const av::Output output(made);
  if (Result<void> copied = CopyStreams(written_as, **input, *output); !copied) return copied;
  if (const int error = avio_open(&output->pb, writing.c_str(), AVIO_FLAG_WRITE); error < 0)
    return av::AvFailure("", error);
  av::Dictionary options;
  // The index is moved to the front while the trailer is written, by reopening the file under the
  // name given to the muxer.
  options.Set("movflags", "+faststart");
  if (const int error = avformat_write_header(output.get(), options.get()); error < 0) return av::AvFailure("", error);
  if (Result<void> copied = CopyPackets(**input, *output, end, unit); !copied) return copied;
  if (const int error = av_write_trailer(output.get()); error < 0) return av::AvFailure("", error);
  // Buffered bytes must be out, and their errors known, before the file takes its final name.
  if (const int error = avio_closep(&output->pb); error < 0) return av::AvFailure("", error);
  return CloseOutputFile(std::move(*file));
}

}  // namespace platform::capture

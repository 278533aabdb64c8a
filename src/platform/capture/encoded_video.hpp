// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The FFmpeg-written formats: MP4, WebM and the lossless MKV. They are written so that a run
// killed halfway leaves a file that plays up to about a second before: Matroska in clusters of
// at most a second, MP4 in fragments of at most a second, each handed to the system as it is
// done. A finished MP4 is then copied into an ordinary one with its index in front.
//
// The sound's format comes late (the demo opens the sound after its questions) and the file's
// header needs it, so the video packets are held until then; meanwhile the file holds the
// pictures alone, to be rewritten from its start when the sound's format is known.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/audio_track.hpp"
#include "platform/capture/av_handles.hpp"
#include "platform/capture/output_file.hpp"
#include "platform/capture/video_picture.hpp"
#include "platform/capture/video_writer.hpp"

namespace platform::capture {

class EncodedVideo final : public VideoWriter {
 public:
  static Result<std::unique_ptr<EncodedVideo>> Open(const std::string& path, VideoFormat format, int scale);
  EncodedVideo(VideoFormat format, int scale);

  Result<void> WriteFrame(const vga::IndexedFrame& frame) override;
  Result<void> StartSound(const AudioFormat& format, std::int64_t silence_frames) override;
  Result<void> WriteSound(std::span<const std::int16_t> interleaved) override;
  Result<void> Finish() override;
  std::int64_t bytes_written() const override;
  std::int64_t frames_written() const override { return frames_; }

 private:
  // The pictures alone in the file, while the packets are held.
  Result<void> OpenPicturesOnly();
  // Adds the sound track for `mix`, writes the header and the packets held so far.
  Result<void> Start(const AudioFormat& mix);
  // The encoder's frame from the picture.
  Result<void> Fill();
  Result<void> Encode(const AVFrame* frame);
  Result<void> Write(AVFormatContext& output, AVStream& stream, AVPacket& packet);
  // The finished fragmented MP4 as an ordinary one under the user's name.
  Result<void> PutMp4InPlace();

  VideoFormat format_;
  VideoPicture picture_;
  OutputFile file_;  // owns the name: the video is put in place only when finished whole
  av::Output output_;
  av::CodecContext video_;
  AVStream* video_stream_ = nullptr;
  av::Output pictures_only_;  // while the packets are held; none on a pipe
  AVStream* pictures_only_stream_ = nullptr;
  av::Frame frame_;  // what the encoder takes
  av::Packet packet_;
  std::unique_ptr<AudioTrack> sound_;
  bool started_ = false;
  std::vector<av::Packet> held_;  // video packets before the header
  std::int64_t held_bytes_ = 0;
  std::int64_t frames_ = 0;
  bool finished_ = false;
};

}  // namespace platform::capture

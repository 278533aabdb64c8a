// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --video and the window's recordings: frames at every retrace and the mix, into the file the
// name's ending asks for. Only the sound's format comes late (the demo opens the sound after its
// questions), so the encoded formats hold their first packets until they know it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio.hpp"
#include "platform/capture/video_format.hpp"
#include "platform/failure.hpp"
#include "platform/vga/render.hpp"

namespace platform::capture {

class VideoWriter {
 public:
  virtual ~VideoWriter() = default;
  virtual Result<void> WriteFrame(const vga::IndexedFrame& frame) = 0;
  // The mix starts, in `format`, `silence_frames` (at its rate) after the video's first frame.
  virtual Result<void> StartSound(const AudioFormat& format, std::int64_t silence_frames) = 0;
  virtual Result<void> WriteSound(std::span<const std::int16_t> interleaved) = 0;
  // Writes what is held and the file's end; without a mix the sound track is silent.
  virtual Result<void> Finish() = 0;
  virtual std::int64_t bytes_written() const = 0;
  virtual std::int64_t frames_written() const = 0;
};

// Where the pictures are converted, encoded and written. The page has no threads: there a
// writer always works on the caller's thread.
enum class Writing { OnItsOwnThread, OnTheCallersThread };

// `scale` from 1 to kLargestVideoScale times 640x480.
Result<std::unique_ptr<VideoWriter>> OpenVideoWriter(const std::string& path, VideoFormat format, int scale,
                                                     Writing writing = Writing::OnItsOwnThread);

}  // namespace platform::capture

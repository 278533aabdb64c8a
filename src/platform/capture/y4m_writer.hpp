// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --video FILE.y4m: every retrace as a YUV4MPEG2 frame, N times 640x480, 70 fps, 4:4:4.
#include <cstdint>
#include <string>

#include "platform/capture/output_file.hpp"
#include "platform/capture/video_picture.hpp"
#include "platform/failure.hpp"
#include "platform/vga/render.hpp"

namespace platform::capture {

class Y4mWriter {
 public:
  static constexpr int kWidth = kVideoBaseWidth;
  static constexpr int kHeight = kVideoBaseHeight;
  Result<void> Open(const std::string& path, int scale = 1);  // writes the stream header
  Result<void> WriteFrame(const vga::IndexedFrame& frame);  // scaled as VideoPicture does
  // Puts the file in place with the whole frames written so far.
  Result<void> Close() { return CloseOutputFile(std::move(file_)); }
  // Drops the file unfinished.
  void Discard() { file_.reset(); }
  bool is_open() const { return static_cast<bool>(file_); }

 private:
  OutputFile file_;
  VideoPicture picture_;
};

}  // namespace platform::capture

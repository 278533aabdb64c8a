// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --video: every retrace as a YUV4MPEG2 frame, 640x480, 70 fps, 4:4:4.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/output_file.hpp"
#include "platform/failure.hpp"
#include "platform/vga/render.hpp"

namespace platform::capture {

class Y4mWriter {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  Result<void> Open(const std::string& path);  // writes the stream header
  Result<void> WriteFrame(const vga::RgbFrame& frame);  // scaled to 640x480 (nearest neighbour)
  // Puts the file in place with the whole frames written so far.
  Result<void> Close() { return CloseOutputFile(std::move(file_)); }
  // Drops the file unfinished.
  void Discard() { file_.reset(); }
  bool is_open() const { return static_cast<bool>(file_); }

 private:
  OutputFile file_;
  std::vector<std::uint8_t> planes_;
};

}  // namespace platform::capture

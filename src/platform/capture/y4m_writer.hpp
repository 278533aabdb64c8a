#pragma once
// --video: every retrace as a YUV4MPEG2 frame, 640x480, 70 fps, 4:4:4.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/vga/render.hpp"

namespace platform::capture {

class Y4mWriter {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  bool Open(const std::string& path);  // writes the stream header
  bool WriteFrame(const vga::RgbFrame& frame);  // scaled to 640x480 (nearest neighbour)
  bool is_open() const { return file_ != nullptr; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::vector<std::uint8_t> planes_;
};

}  // namespace platform::capture

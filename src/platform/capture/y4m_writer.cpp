// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/y4m_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::capture {

namespace {

constexpr char kStreamHeader[] = "YUV4MPEG2 W640 H480 F70:1 Ip A1:1 C444\n";
constexpr char kFrameHeader[] = "FRAME\n";
constexpr std::size_t kPlaneBytes = std::size_t{Y4mWriter::kWidth} * Y4mWriter::kHeight;

// BT.601 in limited ("TV") range, Y 16..235 and Cb/Cr 16..240: the header carries no range tag,
// and players read an untagged stream as limited range.
struct Yuv {
  std::uint8_t y, u, v;
};
Yuv ToYuv(int r, int g, int b) {
  return {static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
          static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
          static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

std::span<const std::uint8_t> Text(const char* text) {
  return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

// Nearest neighbour, sampling at the centre of each output pixel.
int SourceOf(int out, int out_size, int in_size) {
  return static_cast<int>((std::int64_t{2} * out + 1) * in_size / (std::int64_t{2} * out_size));
}

}  // namespace

Result<void> Y4mWriter::Open(const std::string& path) {
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  file_ = std::move(*file);
  planes_.assign(3 * kPlaneBytes, 0);
  if (Result<void> written = WriteBytes(file_.get(), Text(kStreamHeader)); !written) {
    file_.reset();
    return written;
  }
  return {};
}

Result<void> Y4mWriter::WriteFrame(const vga::RgbFrame& frame) {
  if (!file_) return Failure{"the video file is not open"};
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != static_cast<std::size_t>(frame.width) * frame.height * 3)
    return Failure{"the frame has no picture"};
  std::array<int, kWidth> source_x{};
  for (int x = 0; x < kWidth; ++x) source_x[x] = SourceOf(x, kWidth, frame.width);

  std::uint8_t* const y_plane = planes_.data();
  std::uint8_t* const u_plane = y_plane + kPlaneBytes;
  std::uint8_t* const v_plane = u_plane + kPlaneBytes;
  int previous_source_row = -1;
  for (int y = 0; y < kHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kWidth;
    const int source_row = SourceOf(y, kHeight, frame.height);
    if (source_row == previous_source_row) {  // a repeated row: copy the one above
      for (std::uint8_t* plane : {y_plane, u_plane, v_plane})
        std::memcpy(plane + row, plane + row - kWidth, kWidth);
      continue;
    }
    previous_source_row = source_row;
    const std::uint8_t* in = frame.rgb.data() + static_cast<std::size_t>(source_row) * frame.width * 3;
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* p = in + static_cast<std::size_t>(source_x[x]) * 3;
      const Yuv yuv = ToYuv(p[0], p[1], p[2]);
      y_plane[row + x] = yuv.y;
      u_plane[row + x] = yuv.u;
      v_plane[row + x] = yuv.v;
    }
  }
  if (Result<void> written = WriteBytes(file_.get(), Text(kFrameHeader)); !written) return written;
  return WriteBytes(file_.get(), planes_);
}

}  // namespace platform::capture

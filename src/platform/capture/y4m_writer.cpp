// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/y4m_writer.hpp"

#include <cstring>

namespace platform::capture {

namespace {

// Writes uncompressed video as a stream: Open sends one text line with the size and rate, then
// each WriteFrame converts a picture into picture_ and appends a marker and its three planes. The
// header holds no frame count, so nothing is rewritten at the end.
constexpr char kFrameHeader[] = "FRAME\n";

// A view, not a copy: the temporary string made from kFrameHeader lives just until its WriteBytes
// call is done.
std::span<const std::uint8_t> Text(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<void> Y4mWriter::Open(const std::string& path, int scale) {
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  file_ = std::move(*file);
  picture_ = VideoPicture(scale);
  const std::string header = "YUV4MPEG2 W" + std::to_string(picture_.width()) + " H" +
                             std::to_string(picture_.height()) + " F" +
                             std::to_string(kVideoFramesPerSecond) + ":1 Ip A1:1 C444\n";
  // Without its header the file is dropped, so is_open() stays false and WriteFrame refuses.
  if (Result<void> written = WriteBytes(file_.get(), Text(header)); !written) {
    file_.reset();
    return written;
  }
  return {};
}

Result<void> Y4mWriter::WriteFrame(const vga::IndexedFrame& frame) {
  if (!file_) return Failure{"the video file is not open"};
  // Converted before the marker goes out, so a failure here leaves no half frame in the file.
  if (Result<void> made = picture_.Make(frame); !made) return made;
  if (Result<void> written = WriteBytes(file_.get(), Text(kFrameHeader)); !written) return written;
  for (int plane = 0; plane < 3; ++plane) {
    if (Result<void> written = WriteBytes(file_.get(), picture_.plane(plane)); !written) return written;
  }
  return {};
}

}  // namespace platform::capture

#include "platform/capture/video_picture.hpp"

#include <algorithm>
#include <cstddef>

namespace platform::capture {

namespace {

// BT.601 in limited ("TV") range, Y 16..235 and Cb/Cr 16..240: players read an untagged stream
// as limited range, and the encoded formats are tagged so.
struct Yuv {
  std::uint8_t y, u, v;
};
Yuv ToYuv(int r, int g, int b) {
  return {static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
          static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
          static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

std::size_t Area(vga::Extent size) {
  return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
}

}  // namespace

VideoPicture::VideoPicture(int scale)
    : size_{WidthFor(scale), HeightFor(scale)},
      row_(static_cast<std::size_t>(size_.width)),
      planes_(3 * Area(size_)) {}

Result<void> VideoPicture::Make(const vga::RgbFrame& frame) {
  const vga::Extent source{frame.width, frame.height};
  if (source.width <= 0 || source.height <= 0 || frame.rgb.size() != Area(source) * 3)
    return Failure{"the frame has no picture"};
  // Most retraces change nothing on the screen.
  if (frame.width == last_.width && frame.height == last_.height && frame.rgb == last_.rgb) {
    changed_ = false;
    return {};
  }
  last_ = frame;
  changed_ = true;
  // Blending is the same for each component, so the colours are converted at the source size
  // and the scaler blends Y, Cb and Cr where it would blend R, G and B.
  source_.width = source.width;
  source_.height = source.height;
  source_.pixels.resize(Area(source));
  for (std::size_t i = 0; i < source_.pixels.size(); ++i) {
    const std::uint8_t* p = frame.rgb.data() + 3 * i;
    const Yuv yuv = ToYuv(p[0], p[1], p[2]);
    source_.pixels[i] = std::uint32_t{yuv.y} << 16 | std::uint32_t{yuv.u} << 8 | yuv.v;
  }
  scaler_.Configure(source, size_);

  const std::size_t plane_bytes = Area(size_);
  std::uint8_t* const y_plane = planes_.data();
  std::uint8_t* const u_plane = y_plane + plane_bytes;
  std::uint8_t* const v_plane = u_plane + plane_bytes;
  for (int y = 0; y < size_.height; ++y) {
    scaler_.ScaleRow(source_, y, {0, size_.width}, row_);
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width);
    for (std::size_t x = 0; x < row_.size(); ++x) {
      const std::uint32_t p = row_[x];
      y_plane[at + x] = static_cast<std::uint8_t>(p >> 16);
      u_plane[at + x] = static_cast<std::uint8_t>(p >> 8);
      v_plane[at + x] = static_cast<std::uint8_t>(p);
    }
  }
  return {};
}

std::span<const std::uint8_t> VideoPicture::plane(int index) const {
  const std::size_t plane_bytes = Area(size_);
  return std::span(planes_).subspan(static_cast<std::size_t>(index) * plane_bytes, plane_bytes);
}

}  // namespace platform::capture

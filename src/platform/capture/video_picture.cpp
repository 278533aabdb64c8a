// SPDX-License-Identifier: GPL-2.0-or-later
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
      planes_(3 * Area(size_)) {}

void VideoPicture::Configure(vga::Extent source) {
  if (source == source_size_) return;
  const vga::Extent enlarged = vga::WholeMultiple(source, size_);
  columns_ = vga::SharpTaps(source.width, enlarged.width / source.width, size_.width);
  rows_ = vga::SharpTaps(source.height, enlarged.height / source.height, size_.height);
  column_copies_ = 0;
  if (size_.width % source.width == 0 &&
      std::all_of(columns_.begin(), columns_.end(), [](const vga::Tap& tap) { return tap.weight == 0; }))
    column_copies_ = static_cast<std::size_t>(size_.width / source.width);
  for (std::vector<std::uint8_t>& plane : source_planes_) plane.resize(Area(source));
  blended_.resize(static_cast<std::size_t>(source.width));
  source_size_ = source;
}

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
  Configure(source);
  // Blending is the same for each component, so the colours are converted at the source size
  // and each plane is scaled on its own, as the window's scaler does with R, G and B.
  {
    std::uint8_t* const y_in = source_planes_[0].data();
    std::uint8_t* const u_in = source_planes_[1].data();
    std::uint8_t* const v_in = source_planes_[2].data();
    const std::uint8_t* rgb = frame.rgb.data();
    const std::size_t pixels = Area(source);
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
      const Yuv yuv = ToYuv(rgb[0], rgb[1], rgb[2]);
      y_in[i] = yuv.y;
      u_in[i] = yuv.u;
      v_in[i] = yuv.v;
    }
  }
  const auto in_width = static_cast<std::size_t>(source.width);
  const auto out_width = static_cast<std::size_t>(size_.width);
  for (std::size_t plane = 0; plane < 3; ++plane) {
    const std::uint8_t* const in = source_planes_[plane].data();
    std::uint8_t* const out_plane = planes_.data() + plane * Area(size_);
    for (std::size_t y = 0; y < rows_.size(); ++y) {
      const vga::Tap& row = rows_[y];
      const std::uint8_t* line = in + static_cast<std::size_t>(row.first) * in_width;
      if (row.weight != 0) {
        const std::uint8_t* next = in + static_cast<std::size_t>(row.second) * in_width;
        const std::uint32_t keep = vga::kWeightOne - row.weight;
        std::uint8_t* const blended = blended_.data();
        for (std::size_t x = 0; x < in_width; ++x)
          blended[x] = static_cast<std::uint8_t>((line[x] * keep + next[x] * row.weight + 0x80) >> 8);
        line = blended;
      }
      std::uint8_t* const out = out_plane + y * out_width;
      if (column_copies_ != 0) {  // a whole multiple across: each sample repeated
        const std::size_t copies = column_copies_;
        if (copies == 2) {  // the graphics screen at 640 wide
          for (std::size_t x = 0; x < in_width; ++x) {
            const std::uint8_t sample = line[x];  // held: the stores below may alias it
            out[2 * x] = sample;
            out[2 * x + 1] = sample;
          }
        } else {
          std::uint8_t* to = out;
          for (std::size_t x = 0; x < in_width; ++x) {
            const std::uint8_t sample = line[x];
            for (std::size_t c = 0; c < copies; ++c) *to++ = sample;
          }
        }
        continue;
      }
      const vga::Tap* const columns = columns_.data();
      for (std::size_t x = 0; x < out_width; ++x) {
        // Without a branch: a weight of 0 gives the left sample exactly.
        const vga::Tap& column = columns[x];
        out[x] = static_cast<std::uint8_t>((line[column.first] * (vga::kWeightOne - column.weight) +
                                            line[column.second] * column.weight + 0x80) >> 8);
      }
    }
  }
  return {};
}

std::span<const std::uint8_t> VideoPicture::plane(int index) const {
  const std::size_t plane_bytes = Area(size_);
  return std::span(planes_).subspan(static_cast<std::size_t>(index) * plane_bytes, plane_bytes);
}

}  // namespace platform::capture

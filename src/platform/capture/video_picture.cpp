// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/video_picture.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

// The loops below are most of a video's cost on its thread. Each runs in blocks of 16 over
// distinct buffers, so that the compiler makes vector code of it at -O2, then on the rest.
constexpr std::size_t kBlock = 16;

// The sum fits 16 bits, as the two weights add up to 256.
std::uint8_t Blend(std::uint8_t a, std::uint8_t b, std::uint16_t first, std::uint16_t second) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(a * first + b * second + 0x80) >> 8);
}

void BlendRows(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, std::uint32_t weight,
               std::uint8_t* __restrict out, std::size_t width) {
  const auto second = static_cast<std::uint16_t>(weight);
  const auto first = static_cast<std::uint16_t>(vga::kWeightOne - weight);
  std::size_t x = 0;
  for (; x + kBlock <= width; x += kBlock) {
    for (std::size_t k = x; k < x + kBlock; ++k) out[k] = Blend(a[k], b[k], first, second);
  }
  for (; x < width; ++x) out[x] = Blend(a[x], b[x], first, second);
}

void DoubleColumns(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t width) {
  std::size_t x = 0;
  for (; x + kBlock <= width; x += kBlock) {
    for (std::size_t k = x; k < x + kBlock; ++k) out[2 * k] = out[2 * k + 1] = in[k];
  }
  for (; x < width; ++x) out[2 * x] = out[2 * x + 1] = in[x];
}

std::uint8_t Mean(const std::uint8_t* top, const std::uint8_t* bottom) {
  return static_cast<std::uint8_t>((top[0] + top[1] + bottom[0] + bottom[1] + 2) >> 2);
}

void HalveRows(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
               std::uint8_t* __restrict out, std::size_t width) {
  std::size_t x = 0;
  for (; x + kBlock <= width; x += kBlock) {
    for (std::size_t k = x; k < x + kBlock; ++k) out[k] = Mean(top + 2 * k, bottom + 2 * k);
  }
  for (; x < width; ++x) out[x] = Mean(top + 2 * x, bottom + 2 * x);
}

void LookUp(const std::uint8_t* __restrict pixels, const std::uint8_t* __restrict table,
            std::uint8_t* __restrict out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = table[pixels[i]];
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

Result<void> VideoPicture::Make(const vga::IndexedFrame& frame) {
  const vga::Extent source{frame.width, frame.height};
  if (source.width <= 0 || source.height <= 0 || frame.pixels.size() != Area(source))
    return Failure{"the frame has no picture"};
  // Most retraces change nothing on the screen, or a few rows of it: only the output rows that
  // read a changed source row are made again, unless the size or a colour changed.
  const auto in_width = static_cast<std::size_t>(source.width);
  const auto in_height = static_cast<std::size_t>(source.height);
  const bool all = frame.width != last_.width || frame.height != last_.height || frame.colours != last_.colours;
  source_changed_.assign(in_height, all ? 1 : 0);
  bool any = all;
  for (std::size_t y = 0; y < in_height && !all; ++y) {
    if (std::memcmp(frame.pixels.data() + y * in_width, last_.pixels.data() + y * in_width, in_width) != 0) {
      source_changed_[y] = 1;
      any = true;
    }
  }
  changed_ = any;
  if (!any) return {};
  Configure(source);
  if (all) {
    last_ = frame;
  } else {
    for (std::size_t y = 0; y < in_height; ++y) {
      if (source_changed_[y]) std::memcpy(last_.pixels.data() + y * in_width, frame.pixels.data() + y * in_width, in_width);
    }
  }
  // Blending is the same for each component, so the colours are converted at the source size
  // and each plane is scaled on its own, as the window's scaler does with R, G and B. Each of
  // the 256 colours is converted once.
  {
    std::array<std::array<std::uint8_t, 256>, 3> table;
    for (std::size_t i = 0; i < frame.colours.size(); ++i) {
      const auto& [r, g, b] = frame.colours[i];
      const Yuv yuv = ToYuv(r, g, b);
      table[0][i] = yuv.y;
      table[1][i] = yuv.u;
      table[2][i] = yuv.v;
    }
    for (std::size_t y = 0; y < in_height; ++y) {
      if (!source_changed_[y]) continue;
      for (std::size_t plane = 0; plane < 3; ++plane)
        LookUp(frame.pixels.data() + y * in_width, table[plane].data(), source_planes_[plane].data() + y * in_width, in_width);
    }
  }
  const auto out_width = static_cast<std::size_t>(size_.width);
  for (std::size_t plane = 0; plane < 3; ++plane) {
    const std::uint8_t* const in = source_planes_[plane].data();
    std::uint8_t* const out_plane = planes_.data() + plane * Area(size_);
    for (std::size_t y = 0; y < rows_.size(); ++y) {
      const vga::Tap& row = rows_[y];
      if (!source_changed_[static_cast<std::size_t>(row.first)] && !source_changed_[static_cast<std::size_t>(row.second)])
        continue;  // as it was
      std::uint8_t* const out = out_plane + y * out_width;
      if (y > 0 && row == rows_[y - 1]) {  // the row above again (made just now), as most are when enlarging
        std::memcpy(out, out - out_width, out_width);
        continue;
      }
      const std::uint8_t* line = in + static_cast<std::size_t>(row.first) * in_width;
      if (row.weight != 0) {
        BlendRows(line, in + static_cast<std::size_t>(row.second) * in_width, row.weight, blended_.data(), in_width);
        line = blended_.data();
      }
      if (column_copies_ == 2) {  // the graphics screen at 640 wide
        DoubleColumns(line, out, in_width);
      } else if (column_copies_ != 0) {  // a whole multiple across: each sample repeated
        std::uint8_t* to = out;
        for (std::size_t x = 0; x < in_width; ++x) to = std::fill_n(to, column_copies_, line[x]);
      } else {
        const vga::Tap* const columns = columns_.data();
        for (std::size_t x = 0; x < out_width; ++x) {
          // Without a branch: a weight of 0 gives the left sample exactly.
          const vga::Tap& column = columns[x];
          out[x] = static_cast<std::uint8_t>((line[column.first] * (vga::kWeightOne - column.weight) +
                                              line[column.second] * column.weight + 0x80) >> 8);
        }
      }
    }
  }
  return {};
}

void VideoPicture::CopyTo(const std::array<std::uint8_t*, 3>& planes, const std::array<int, 3>& strides,
                          bool halve_chroma) const {
  const auto width = static_cast<std::size_t>(size_.width);
  const auto height = static_cast<std::size_t>(size_.height);
  for (std::size_t plane = 0; plane < 3; ++plane) {
    const std::uint8_t* const in = planes_.data() + plane * Area(size_);
    const auto stride = static_cast<std::ptrdiff_t>(strides[plane]);
    if (plane == 0 || !halve_chroma) {
      for (std::size_t y = 0; y < height; ++y)
        std::memcpy(planes[plane] + static_cast<std::ptrdiff_t>(y) * stride, in + y * width, width);
      continue;
    }
    // What swscale's area filter gives at exactly half the size, byte for byte, in a fraction
    // of its time (the sizes are always even).
    for (std::size_t y = 0; y < height / 2; ++y) {
      const std::uint8_t* const top = in + 2 * y * width;
      HalveRows(top, top + width, planes[plane] + static_cast<std::ptrdiff_t>(y) * stride, width / 2);
    }
  }
}

std::span<const std::uint8_t> VideoPicture::plane(int index) const {
  const std::size_t plane_bytes = Area(size_);
  return std::span(planes_).subspan(static_cast<std::size_t>(index) * plane_bytes, plane_bytes);
}

}  // namespace platform::capture

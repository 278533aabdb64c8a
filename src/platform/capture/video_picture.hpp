// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One frame as every video capture writes it: the screen scaled the window's sharp way to
// N times 640x480, then BT.601 limited-range YUV 4:4:4, so all formats show the same picture.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/failure.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/sharp_scaler.hpp"

namespace platform::capture {

inline constexpr int kVideoBaseWidth = 640;
inline constexpr int kVideoBaseHeight = 480;
inline constexpr int kVideoFramesPerSecond = 70;  // one frame per vertical retrace
inline constexpr int kLargestVideoScale = 4;

class VideoPicture {
 public:
  explicit VideoPicture(int scale = 1);
  static int WidthFor(int scale) { return kVideoBaseWidth * std::clamp(scale, 1, kLargestVideoScale); }
  static int HeightFor(int scale) { return kVideoBaseHeight * std::clamp(scale, 1, kLargestVideoScale); }
  int width() const { return size_.width; }
  int height() const { return size_.height; }

  // Fails on a frame without a picture.
  Result<void> Make(const vga::IndexedFrame& frame);
  // Whether the last Make gave another picture than the one before.
  bool changed() const { return changed_; }
  // Y, Cb, Cr: width() * height() bytes each, row after row.
  std::span<const std::uint8_t> plane(int index) const;
  // The picture into an encoder's planes of `strides[i]` bytes a row: as it is, or at 4:2:0
  // with each chroma sample the rounded mean of its 2x2 block.
  void CopyTo(const std::array<std::uint8_t*, 3>& planes, const std::array<int, 3>& strides,
              bool halve_chroma) const;

 private:
  // The tables for a source of this size.
  void Configure(vga::Extent source);

  vga::Extent size_;
  vga::Extent source_size_;
  std::vector<vga::Tap> columns_;
  std::vector<vga::Tap> rows_;
  std::size_t column_copies_ = 0;  // N when each source column is simply N columns
  vga::IndexedFrame last_;
  std::vector<std::uint8_t> source_changed_;  // per source row, 1 when it differs from last_
  bool changed_ = true;
  std::array<std::vector<std::uint8_t>, 3> source_planes_;  // Y, Cb, Cr at the source size
  std::vector<std::uint8_t> blended_;                        // one source row, blended vertically
  std::vector<std::uint8_t> planes_;
};

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sharp picture computed on the CPU in one pass: nearest neighbour up to a whole multiple,
// then linear filtering to the destination size, with precomputed per-axis tables. It stands
// in for two stretching passes where nothing but the CPU draws anyway, and it makes the video
// captures' pictures the same way.
#include <cstdint>
#include <span>
#include <vector>

#include <algorithm>

namespace platform::vga {

struct Extent {
  int width = 0;
  int height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// The frame scaled by the largest whole factor on each axis that still fits `area` (at least 1):
// the nearest-neighbour step, before the linear step to the exact 4:3 size.
constexpr Extent WholeMultiple(Extent frame, Extent area) {
  const int x = std::max(1, area.width / std::max(1, frame.width));
  const int y = std::max(1, area.height / std::max(1, frame.height));
  return {frame.width * x, frame.height * y};
}

// Pixels as 0x00RRGGBB, row after row.
struct XrgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::span<const std::uint32_t> row(int y) const {
    return std::span(pixels).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                     static_cast<std::size_t>(width));
  }
  std::span<std::uint32_t> row(int y) {
    return std::span(pixels).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                     static_cast<std::size_t>(width));
  }
};

// Columns [begin, end) of one row; empty when begin == end.
struct ColumnSpan {
  int begin = 0;
  int end = 0;
  bool empty() const { return begin >= end; }
  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// The changed columns of each row of an image, as separate runs from left to right: the scene
// changes a few scattered pixels per row, and one span from the first to the last would redo
// most of the row. Filled row after row.
class RowChanges {
 public:
  void Clear() {
    runs_.clear();
    starts_.assign(1, 0);
  }
  // Appends a run to the row being filled; runs come from left to right and do not touch.
  void Add(ColumnSpan run) { runs_.push_back(run); }
  // Ends the row being filled; the next Add goes to the next row.
  void EndRow() { starts_.push_back(runs_.size()); }
  int rows() const { return static_cast<int>(starts_.size()) - 1; }
  // The runs of the row being filled.
  std::span<const ColumnSpan> filling() const { return std::span(runs_).subspan(starts_.back()); }
  std::span<const ColumnSpan> row(int y) const {
    const std::size_t at = starts_[static_cast<std::size_t>(y)];
    return std::span(runs_).subspan(at, starts_[static_cast<std::size_t>(y) + 1] - at);
  }

 private:
  std::vector<ColumnSpan> runs_;
  std::vector<std::size_t> starts_{0};  // row y's runs are runs_[starts_[y] .. starts_[y + 1])
};

inline constexpr std::uint32_t kWeightOne = 256;

// One destination column or row: the two source samples it blends, `weight` of the second.
struct Tap {
  int first = 0;
  int second = 0;            // first or first + 1
  std::uint32_t weight = 0;  // 0..kWeightOne-1; 0 whenever second == first
  friend bool operator==(const Tap&, const Tap&) = default;
};

// One axis: `source` samples enlarged `multiple` times by nearest neighbour, then resampled
// linearly to `destination` with pixel centres aligned and the edges clamped.
std::vector<Tap> SharpTaps(int source, int multiple, int destination);

class SharpScaler {
 public:
  // Recomputes the tables when a size changes; true when it did.
  bool Configure(Extent source, Extent destination);
  Extent source() const { return source_; }
  Extent destination() const { return destination_; }
  const Tap& RowTap(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  const Tap& ColumnTap(int x) const { return columns_[static_cast<std::size_t>(x)]; }
  // The destination columns that read any of the source columns in `source_columns`.
  ColumnSpan ColumnsReading(ColumnSpan source_columns) const;
  // Replaces `out` with the runs of destination row `y` that read a changed source pixel,
  // from left to right, not touching each other.
  void ColumnsToRedo(int y, const RowChanges& source_changes, std::vector<ColumnSpan>& out) const;
  // Writes `columns` of destination row `y` into out[columns.begin .. columns.end).
  void ScaleRow(const XrgbImage& source, int y, ColumnSpan columns, std::span<std::uint32_t> out);

 private:
  Extent source_;
  Extent destination_;
  std::vector<Tap> columns_;
  bool columns_nearest_ = false;  // every column tap takes one sample
  // For source column s, the first destination column whose second tap is at s or beyond, and
  // the first whose first tap is: the readers of [b, e) are [first_reading_[b], first_past_[e]).
  std::vector<int> first_reading_;
  std::vector<int> first_past_;
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> blended_;  // one source row, blended vertically
};

}  // namespace platform::vga

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/sharp_scaler.hpp"

#include <algorithm>
#include <cassert>

namespace platform::vga {

namespace {

// Both weights sum to kWeightOne; red and blue share one multiply, green has its own.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  // `weight` must not exceed kWeightOne, or this unsigned subtraction wraps.
  const std::uint32_t keep = kWeightOne - weight;
  // Blue's largest sum, 255 * 256 + 128 = 65408, stays below 65536 and cannot carry into red;
  // red's still fits in 32 bits. The added constant is half a unit in each channel, for rounding:
  // 0 and 255 at weight 128 give 32768 >> 8 = 128.
  const std::uint32_t red_blue =
      ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
  const std::uint32_t green =
      ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
  return red_blue | green;
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// With source 2, multiple 2 and destination 5, the positions over a span of 10 are -1, 7, 15, 23
// and 31. The taps become sample 0 twice, an even blend of 0 and 1 (weight 128), then sample 1
// twice.
std::vector<Tap> SharpTaps(int source, int multiple, int destination) {
  std::vector<Tap> taps(At(std::max(0, destination)));
  const std::int64_t enlarged = std::int64_t{source} * multiple;
  const std::int64_t span = 2 * std::int64_t{destination};
  for (int j = 0; j < destination; ++j) {
    // (j + 1/2) * enlarged / destination - 1/2, times 2 * destination, kept exact.
    const std::int64_t position = (2 * std::int64_t{j} + 1) * enlarged - destination;
    std::int64_t index = 0;
    std::int64_t weight = 0;
    if (position > 0) {
      index = position / span;
      // Adding `destination`, half of `span`, rounds to the nearest weight. That can reach 256,
      // which is carried below into the next sample so that the weight stays under kWeightOne.
      weight = (position % span * kWeightOne + destination) / span;
      if (weight == kWeightOne) {
        ++index;
        weight = 0;
      }
    }
    // From the last enlarged sample on there is no right neighbour to blend with.
    if (index >= enlarged - 1) {
      index = enlarged - 1;
      weight = 0;
    }
    Tap& tap = taps[At(j)];
    tap.first = static_cast<int>(index / multiple);
    tap.second = static_cast<int>(std::min(index + 1, enlarged - 1) / multiple);
    tap.weight = static_cast<std::uint32_t>(weight);
    // Neighbours in the enlarged image often come from one source sample. Such taps get a single
    // form, which lets callers test either the weight or the two indexes.
    if (tap.second == tap.first || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    }
  }
  return taps;
}

bool SharpScaler::Configure(Extent source, Extent destination) {
  if (source == source_ && destination == destination_) return false;
  const Extent enlarged = WholeMultiple(source, destination);
  // The enlarged size is an exact multiple of the source, so the division gives back the whole
  // factor; max() avoids dividing by zero.
  columns_ = SharpTaps(source.width, enlarged.width / std::max(1, source.width), destination.width);
  rows_ = SharpTaps(source.height, enlarged.height / std::max(1, source.height), destination.height);
  columns_nearest_ = std::all_of(columns_.begin(), columns_.end(), [](const Tap& t) { return t.weight == 0; });
  // Both taps only grow from left to right, so each set of readers is one run.
  first_reading_.assign(At(std::max(0, source.width) + 1), 0);
  // One entry more than there are source columns, because a span's end may equal the width.
  first_past_.assign(At(std::max(0, source.width) + 1), 0);
  for (int s = 0; s <= source.width; ++s) {
    first_reading_[At(s)] = static_cast<int>(
        std::partition_point(columns_.begin(), columns_.end(), [&](const Tap& t) { return t.second < s; }) -
        columns_.begin());
    first_past_[At(s)] = static_cast<int>(
        std::partition_point(columns_.begin(), columns_.end(), [&](const Tap& t) { return t.first < s; }) -
        columns_.begin());
  }
  blended_.assign(At(std::max(0, source.width)), 0);
  source_ = source;
  destination_ = destination;
  return true;
}

ColumnSpan SharpScaler::ColumnsReading(ColumnSpan source_columns) const {
  if (source_columns.empty()) return {};
  // With the column taps 0-0, 0-0, 0-1, 1-1, 1-1, source columns [1, 2) give first_reading_[1] = 2
  // and first_past_[2] = 5, so destination columns 2, 3 and 4 read them.
  const int begin = first_reading_[At(source_columns.begin)];
  return {begin, std::max(begin, first_past_[At(source_columns.end)])};
}

void SharpScaler::ColumnsToRedo(int y, const RowChanges& source_changes, std::vector<ColumnSpan>& out) const {
  out.clear();
  const Tap& row = RowTap(y);
  std::span<const ColumnSpan> a = source_changes.row(row.first);
  std::span<const ColumnSpan> b = row.second != row.first ? source_changes.row(row.second)
                                                          : std::span<const ColumnSpan>{};
  // Both rows' runs in order of their first column; the readers of runs in that order start
  // in order too, so a run that meets the last one joins it.
  while (!a.empty() || !b.empty()) {
    // Takes the run that starts further left, from either row; on a tie the first row goes first.
    std::span<const ColumnSpan>& next = b.empty() || (!a.empty() && a.front().begin <= b.front().begin) ? a : b;
    const ColumnSpan readers = ColumnsReading(next.front());
    next = next.subspan(1);
    if (readers.empty()) continue;
    // `<=` also joins runs that merely touch: [2, 5) and [5, 8) become [2, 8).
    if (!out.empty() && readers.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, readers.end);
    } else {
      out.push_back(readers);
    }
  }
}

void SharpScaler::ScaleRow(const XrgbImage& source, int y, ColumnSpan columns,
                           std::span<std::uint32_t> out) {
  // Configure must have run with this source's size, since the tables and blended_ are sized for
  // it.
  assert(source.width == source_.width && source.height == source_.height);
  assert(columns.begin >= 0 && columns.end <= destination_.width && out.size() >= At(columns.end));
  if (columns.empty()) return;
  const Tap& row = RowTap(y);
  std::span<const std::uint32_t> line = source.row(row.first);
  if (row.weight != 0) {
    const std::span<const std::uint32_t> next = source.row(row.second);
    // Only the source columns that these destination columns read are blended. Taps never
    // decrease, so the first and last ones bound them; the rest of blended_ keeps old values.
    const int from = columns_[At(columns.begin)].first;
    const int to = columns_[At(columns.end - 1)].second;
    for (std::size_t x = At(from); x <= At(to); ++x) blended_[x] = Lerp(line[x], next[x], row.weight);
    line = blended_;
  }
  if (columns_nearest_) {  // a whole multiple across: no blending, no branch per pixel
    for (std::size_t x = At(columns.begin); x < At(columns.end); ++x) out[x] = line[At(columns_[x].first)];
    return;
  }
  for (std::size_t x = At(columns.begin); x < At(columns.end); ++x) {
    const Tap& column = columns_[x];
    const std::uint32_t left = line[At(column.first)];
    // The second sample is read only when it has weight.
    out[x] = column.weight == 0 ? left : Lerp(left, line[At(column.second)], column.weight);
  }
}

}  // namespace platform::vga

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/run_painter.hpp"

#include <algorithm>

namespace platform::hosts::sdl {

namespace {

bool ReadsNoChange(const Tap& row, const RowChanges& changes) {
  return changes.row(row.first).empty() && changes.row(row.second).empty();
}

std::uint32_t* Row(PixelTarget target, int y) {
  return reinterpret_cast<std::uint32_t*>(target.pixels +
                                          static_cast<std::ptrdiff_t>(y) * target.pitch);
}

}  // namespace

bool RunPainter::Paint(const ScreenImage& screen, PixelTarget target, bool all) {
  const Placement place = Fit4By3(target.size);
  const XrgbImage& image = screen.image();
  all = scaler_.Configure({image.width, image.height}, {place.width, place.height}) || all;
  if (all && (place.width != target.size.width || place.height != target.size.height)) {
    for (int y = 0; y < target.size.height; ++y) {  // the black border
      std::fill_n(Row(target, y), target.size.width, 0u);
    }
  }
  FindRuns(screen, target, place, all);
  rects_.Clear();
  int filling = 0;  // the row rects_ is being given
  for (const RowRun& work : runs_) {
    for (; filling < work.y; ++filling) rects_.EndRow();
    std::uint32_t* line = Row(target, place.y + work.y) + place.x;
    scaler_.ScaleRow(image, work.y, work.columns, {line, static_cast<std::size_t>(place.width)});
    rects_.AddRun(place.x + work.columns.begin, place.y + work.y, work.columns.end - work.columns.begin);
  }
  rects_.Join();
  return all;
}

// All the runs first, and the loads of each line they read and write started on the way:
// after the host's sleep those lines are out of the caches, and fetched together they cost
// a fraction of what they cost one after another.
void RunPainter::FindRuns(const ScreenImage& screen, PixelTarget target, Placement place, bool all) {
  runs_.clear();
  const XrgbImage& image = screen.image();
  for (int y = 0; y < place.height; ++y) {
    if (all) {
      runs_.push_back({y, {0, place.width}});
      continue;
    }
    const Tap& row = scaler_.RowTap(y);
    if (ReadsNoChange(row, screen.changes())) continue;  // most rows, in most frames
    scaler_.ColumnsToRedo(y, screen.changes(), row_runs_);
    const std::uint32_t* line = Row(target, place.y + y) + place.x;
    for (const ColumnSpan& run : row_runs_) {
      runs_.push_back({y, run});
      const int source = scaler_.ColumnTap(run.begin).first;
      __builtin_prefetch(line + run.begin, 1);
      __builtin_prefetch(line + run.end - 1, 1);
      __builtin_prefetch(image.row(row.first).data() + source);
      __builtin_prefetch(image.row(row.second).data() + source);
    }
  }
}

}  // namespace platform::hosts::sdl

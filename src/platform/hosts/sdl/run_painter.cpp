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
  rects_.Clear();
  for (int y = 0; y < place.height; ++y) {
    if (all) {
      runs_.assign(1, {0, place.width});
    } else if (ReadsNoChange(scaler_.RowTap(y), screen.changes())) {  // most rows, in most frames
      rects_.EndRow();
      continue;
    } else {
      scaler_.ColumnsToRedo(y, screen.changes(), runs_);
    }
    std::uint32_t* line = Row(target, place.y + y) + place.x;
    for (const ColumnSpan& run : runs_) {
      scaler_.ScaleRow(image, y, run, {line, static_cast<std::size_t>(place.width)});
      rects_.AddRun(place.x + run.begin, place.y + y, run.end - run.begin);
    }
    rects_.EndRow();
  }
  return all;
}

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sharp picture drawn on the CPU into 32-bit xRGB pixels that keep the last frame: both
// scaling steps in one pass, only where the screen changed, with the rectangles that were
// redone. The window surface and our own shared image are drawn alike.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/sharp_scaler.hpp"
#include "platform/hosts/sdl/update_rects.hpp"

namespace platform::hosts::sdl {

// Pixels as 0x00RRGGBB, `pitch` bytes from one row to the next.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  Extent size;
};

class RunPainter {
 public:
  // Draws what changed since the last frame drawn into `target`, or all of it, black border
  // included, when `all` or when the scale changed. True when it drew all; rects() are then
  // the picture's alone.
  bool Paint(const ScreenImage& screen, PixelTarget target, bool all);
  std::span<const SDL_Rect> rects() const { return rects_.rects(); }

 private:
  struct RowRun {
    int y = 0;  // in the picture, not the target
    ColumnSpan columns;
  };
  void FindRuns(const ScreenImage& screen, PixelTarget target, Placement place, bool all);

  SharpScaler scaler_;
  std::vector<ColumnSpan> row_runs_;  // of one row
  std::vector<RowRun> runs_;          // to be redone, row after row
  UpdateRects rects_;
};

}  // namespace platform::hosts::sdl

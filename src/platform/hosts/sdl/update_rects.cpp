// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/update_rects.hpp"

namespace platform::hosts::sdl {

void UpdateRects::Clear() {
  rects_.clear();
  above_.clear();
  here_.clear();
  next_above_ = 0;
}

// A run with the same columns as one in the row above extends that rectangle downwards: a
// changed source pixel is redone alike in the two or three rows that read it.
void UpdateRects::AddRun(int x, int y, int width) {
  while (next_above_ < above_.size() && rects_[above_[next_above_]].x < x) ++next_above_;
  if (next_above_ < above_.size()) {
    SDL_Rect& rect = rects_[above_[next_above_]];
    if (rect.x == x && rect.w == width) {
      ++rect.h;
      here_.push_back(above_[next_above_++]);
      return;
    }
  }
  here_.push_back(rects_.size());
  rects_.push_back({x, y, width, 1});
}

}  // namespace platform::hosts::sdl

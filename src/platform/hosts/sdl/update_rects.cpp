// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/update_rects.hpp"

namespace platform::hosts::sdl {

namespace {

// What a rectangle costs an X server, in pixels copied: each request, and each row of it, costs
// about as much as copying this many pixels. Rough figures from Xvfb, where one frame of the
// scene redoes some sixty rectangles of a few pixels each.
constexpr long kRequestCost = 600;
constexpr long kRowCost = 15;
// A frame's rectangles come from top to bottom; a new one is tried against this many before it.
constexpr std::size_t kJoinReach = 8;

long Cost(const SDL_Rect& r) { return kRequestCost + kRowCost * r.h + long{r.w} * r.h; }

}  // namespace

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

void UpdateRects::Join() {
  std::size_t kept = 0;  // rects_[0 .. kept) are the joined ones so far
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    const SDL_Rect rect = rects_[i];
    bool joined = false;
    for (std::size_t k = kept; k-- > 0 && kept - k <= kJoinReach;) {
      SDL_Rect both;
      SDL_UnionRect(&rects_[k], &rect, &both);
      if (Cost(both) <= Cost(rects_[k]) + Cost(rect)) {
        rects_[k] = both;
        joined = true;
        break;
      }
    }
    if (!joined) rects_[kept++] = rect;
  }
  rects_.resize(kept);
}

}  // namespace platform::hosts::sdl

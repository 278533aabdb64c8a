// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rectangles of the window surface sent to the display after a frame: exactly the redone
// runs, those with the same columns in rows that follow each other as one rectangle; then
// those near each other joined where one request costs the server less than two.
#include <SDL.h>

#include <cstddef>
#include <span>
#include <vector>

namespace platform::hosts::sdl {

class UpdateRects {
 public:
  // Drops the last frame's rectangles.
  void Clear();
  // A run of `width` pixels at (x, y) that was redone; the runs of a row come left to right and
  // rows from top to bottom.
  void AddRun(int x, int y, int width);
  // Ends the row the runs were added to.
  void EndRow() {
    if (here_.empty() && above_.empty()) return;  // most rows
    above_.swap(here_);
    here_.clear();
    next_above_ = 0;
  }
  // Joins rectangles whose bounding box costs the display less than sending each; the pixels
  // between come too, unchanged.
  void Join();
  std::span<const SDL_Rect> rects() const { return rects_; }

 private:
  std::vector<SDL_Rect> rects_;
  std::vector<std::size_t> above_;  // those reaching the row above, left to right
  std::size_t next_above_ = 0;      // the first of them a run may still extend
  std::vector<std::size_t> here_;   // those reaching the row being added
};

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics screen as half-block cells: each cell two pixels high ("▀" in the upper
// colour on the lower one), each pixel the average of the screen's pixels it covers. Done here
// rather than through libchafa: its symbol matching costs some 16 ms of CPU a frame at 133x50
// cells, a core's half at 35 frames a second, where this box filter takes a fraction of a
// millisecond.
#include <vector>

#include "platform/hosts/terminal/cell_screen.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts::terminal {

class HalfBlocks {
 public:
  // The picture into `rect` of `screen`.
  void Draw(const vga::Vga& vga, const CellRect& rect, CellGrid& screen);

 private:
  struct Span {
    int from = 0, to = 0;  // source pixels [from, to)
  };
  void Prepare(const CellRect& rect);

  CellRect prepared_;
  std::vector<Span> columns_;  // per cell column
  std::vector<Span> rows_;     // per half row: two a cell row
};

}  // namespace platform::hosts::terminal

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The areas of a picture handed to the page's canvas after a frame: the changed rows joined
// into a few rectangles, where one call copying the pixels between costs the canvas less than
// two calls. Every changed pixel is in one of them; the pixels between come too, unchanged.
#include <cstddef>
#include <vector>

namespace platform::hosts::web {

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Area&, const Area&) = default;
};

// A frame's changes go to the canvas in this many calls at most.
inline constexpr std::size_t kMostAreas = 4;

// Adds row `y`'s changed columns [left, right); rows come from top to bottom.
void AddChangedRow(std::vector<Area>& areas, int y, int left, int right);
// Joins the areas where fewer calls cost less, then down to kMostAreas.
void MergeAreas(std::vector<Area>& areas);

}  // namespace platform::hosts::web

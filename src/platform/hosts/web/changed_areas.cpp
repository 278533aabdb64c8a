// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/web/changed_areas.hpp"

#include <algorithm>
#include <limits>

namespace platform::hosts::web {

namespace {

// What one call to the canvas costs beside its pixels, in pixels copied: a putImageData call
// and the damage it adds to the frame cost about as much as copying a 64x64 square.
constexpr long kCallCost = 64 * 64;

long Cost(const Area& area) { return kCallCost + long{area.width} * area.height; }

Area Union(const Area& a, const Area& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

// What joining costs beyond keeping the two apart (negative when it saves).
long JoinCost(const Area& a, const Area& b) { return Cost(Union(a, b)) - Cost(a) - Cost(b); }

}  // namespace

void AddChangedRow(std::vector<Area>& areas, int y, int left, int right) {
  if (right <= left) return;
  const Area row{left, y, right - left, 1};
  if (!areas.empty() && JoinCost(areas.back(), row) <= 0) {
    areas.back() = Union(areas.back(), row);
  } else {
    areas.push_back(row);
  }
}

void MergeAreas(std::vector<Area>& areas) {
  // Neighbours top to bottom first: a frame's changes cluster in bands (the typed line, the
  // drops, the reflection).
  for (;;) {
    std::size_t best = 0;
    long best_cost = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i + 1 < areas.size(); ++i) {
      const long cost = JoinCost(areas[i], areas[i + 1]);
      if (cost < best_cost) {
        best = i;
        best_cost = cost;
      }
    }
    if (areas.size() < 2 || (best_cost > 0 && areas.size() <= kMostAreas)) return;
    areas[best] = Union(areas[best], areas[best + 1]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
}

}  // namespace platform::hosts::web

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Window geometry for the sharp 4:3 picture: pure arithmetic, so it is tested without a display.
#include <algorithm>

namespace platform::hosts {

struct Extent {
  int width = 0;
  int height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The largest 4:3 rectangle inside `output`, centred; the rest is the black border.
constexpr Placement Fit4By3(Extent output) {
  Placement p;
  if (output.width * 3 >= output.height * 4) {
    p.height = output.height;
    p.width = output.height * 4 / 3;
  } else {
    p.width = output.width;
    p.height = output.width * 3 / 4;
  }
  p.x = (output.width - p.width) / 2;
  p.y = (output.height - p.height) / 2;
  return p;
}

// The frame scaled by the largest whole factor on each axis that still fits `area` (at least 1):
// the nearest-neighbour step, before the linear step to the exact 4:3 size.
constexpr Extent WholeMultiple(Extent frame, Extent area) {
  const int x = std::max(1, area.width / std::max(1, frame.width));
  const int y = std::max(1, area.height / std::max(1, frame.height));
  return {frame.width * x, frame.height * y};
}

inline constexpr Extent kBaseWindow{640, 480};
inline constexpr int kLargestDefaultScale = 2;

// The window scale when none is asked for: the largest multiple of 640x480 that fits the
// desktop's usable area, from 1 up to 2.
constexpr int DefaultScale(Extent usable) {
  const int fits = std::min(usable.width / kBaseWindow.width, usable.height / kBaseWindow.height);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

}  // namespace platform::hosts

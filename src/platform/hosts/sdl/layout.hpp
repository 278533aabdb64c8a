// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Window geometry for the sharp 4:3 picture: pure arithmetic, so it is tested without a display.
#include <algorithm>

#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

using vga::Extent;
using vga::WholeMultiple;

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

inline constexpr Extent kBaseWindow{640, 480};
inline constexpr int kLargestDefaultScale = 2;

// The window scale when none is asked for: the largest multiple of 640x480 that fits the
// desktop's usable area, from 1 up to 2.
constexpr int DefaultScale(Extent usable) {
  const int fits = std::min(usable.width / kBaseWindow.width, usable.height / kBaseWindow.height);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

// The window's size: `asked_scale` times 640x480 (0 = DefaultScale), reduced to the largest
// multiple that fits `usable` when it does not, and to the largest 4:3 size that fits when not
// even 640x480 does. `reduced` tells the host to say so.
struct WindowSize {
  Extent size;
  bool reduced = false;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

constexpr WindowSize ChooseWindowSize(int asked_scale, Extent usable) {
  const bool known = usable.width > 0 && usable.height > 0;
  // With no usable area known, what is asked is taken, and 640x480 when nothing is.
  const int fits = known ? std::min(usable.width / kBaseWindow.width, usable.height / kBaseWindow.height)
                         : std::max(asked_scale, 1);
  const int wanted = asked_scale > 0 ? asked_scale : known ? DefaultScale(usable) : 1;
  if (wanted >= 1 && wanted <= fits) return {{kBaseWindow.width * wanted, kBaseWindow.height * wanted}, false};
  const bool reduced = asked_scale > 0;
  if (fits >= 1) return {{kBaseWindow.width * fits, kBaseWindow.height * fits}, reduced};
  const Placement inside = Fit4By3(usable);
  return {{inside.width, inside.height}, reduced};
}

}  // namespace platform::hosts

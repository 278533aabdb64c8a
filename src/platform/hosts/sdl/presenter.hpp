// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What puts the screen into the window, kept sharp at any window size: nearest neighbour up
// to the largest whole multiple that fits, then linear filtering to the exact 4:3 size,
// letterboxed in black.
#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/sdl/sharp_scaler.hpp"

namespace platform::hosts::sdl {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the screen; `whole` when the window needs all of it again, not just what changed.
  // False when drawing fails.
  virtual bool Present(const ScreenImage& screen, bool whole) = 0;
  // Drops what the renderer lost; it is made again on the next frame.
  virtual void Reset() = 0;
  // Reads what the display has sent and takes out what is the presenter's own; false when
  // nothing is left for the window's event pump.
  virtual bool EventsForWindow() { return true; }
};

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window: 4:3, titled "Silver Lagoon", sharp at any size, the default audio device, and
// the host keys (Alt+Enter, Ctrl+F5, Ctrl+F7, Ctrl+C, the close button). SDL stays inside
// this folder and the audio one.
#include <memory>

#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"

namespace platform::hosts {

struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0 = the largest multiple of 640x480 fitting the desktop, up to 2
};

// The window, or why there is none (no display to open it on). `reporter` hears of a --scale that
// does not fit.
Result<std::unique_ptr<Face>> OpenWindowFace(const WindowOptions& options, Reporter& reporter);

}  // namespace platform::hosts

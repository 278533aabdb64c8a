// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether the window's display has a GPU for OpenGL to draw with, told from what the display
// and the system report, without loading OpenGL: a software OpenGL driver (llvmpipe) brings
// tens of MiB of LLVM that stay mapped once loaded, even when the window is then drawn without
// it, and making a renderer only to ask costs a fifth of a second before the first picture.
#include <string_view>

#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

struct DisplayFacts {
  std::string_view video_driver;  // SDL's: "x11", "wayland", "kmsdrm", ...
  bool direct_rendering = false;  // the X server offers DRI3, DRI2 or NVIDIA's GLX
  bool local_connection = false;  // the X connection is a local socket, which DRI needs
  bool gpu_device = false;        // a GPU device node this user may open
  bool software_asked = false;    // the environment tells Mesa to draw on the CPU
};

// Whether OpenGL would be drawn by a GPU on a display with `facts`. Where it cannot be told,
// yes: the renderer is then made and asked, as a GPU is the common case there.
bool OffersGpu(const DisplayFacts& facts);

// The facts of `window`'s display and of this system.
DisplayFacts FactsOf(SDL_Window& window);

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/x_connection.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace platform::hosts::sdl {

namespace {

std::atomic<bool> lost{false};

// Xlib's own prints a paragraph of its own; the run says what happened in one line.
extern "C" int NoteLostConnection(Display*) {
  lost = true;
  return 0;
}

// Returning instead of exiting leaves the display marked broken: Xlib answers every later
// call at once without touching the connection.
extern "C" void KeepRunning(Display*, void*) { lost = true; }

}  // namespace

void WatchXConnection(SDL_Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(NoteLostConnection);
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
}

bool XConnectionLost() { return lost; }

bool XConnectionGoneNow(SDL_Window& window) {
  if (lost) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XSync(info.info.x11.display, False);  // a server that has gone is heard of here
  return lost;
}

}  // namespace platform::hosts::sdl

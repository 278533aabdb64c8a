// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's X connection, watched: when it goes (the server ends, the window is killed by
// it) Xlib would end the whole program at once, captures and all. Instead it is noted, every
// later request is dropped by Xlib, and the run ends cleanly at its next look.
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

// Watches the connection of `window`, when it is on X. Safe to call for any window.
void WatchXConnection(SDL_Window& window);
// Whether the watched connection has gone.
bool XConnectionLost();

}  // namespace platform::hosts::sdl

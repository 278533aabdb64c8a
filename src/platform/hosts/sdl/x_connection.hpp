// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's X connection, watched: when it goes (the server ends, the window is killed by
// it) Xlib would end the whole program at once, captures and all. Instead it is noted, every
// later request is dropped by Xlib, and the run ends cleanly at its next look.
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

// Watches the connection of `window`, when it is on X. Safe to call for any window.
void WatchXConnection(SDL_Window& window);
// Whether the watched connection has gone, as far as Xlib has heard.
bool XConnectionLost();
// Whether it has gone, asking the server now (a round trip) unless Xlib has heard already: for
// the moment before the window closes, which waits for the server's answers and would wait for
// ever on a server that has gone unheard (a signal that ended the run as it went).
bool XConnectionGoneNow(SDL_Window& window);

}  // namespace platform::hosts::sdl

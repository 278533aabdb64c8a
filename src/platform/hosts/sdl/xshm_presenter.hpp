// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sharp picture drawn on the CPU into an image shared with the X server, sent without a
// round trip: SDL's window surface waits for the server to finish every frame, which on a
// server without a GPU costs more than drawing the frame.
#include <memory>
#include <optional>

#include "platform/hosts/sdl/presenter.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

// Null unless the window is on a local X server with shared memory (MIT-SHM) and a 24-bit
// xRGB visual.
std::unique_ptr<Presenter> MakeXShmPresenter(SDL_Window& window);

// The bits a pixel of the window's X visual, where SDL knows no pixel format for it (a
// palette); nullopt when the window is not on an X server.
std::optional<int> XWindowDepth(SDL_Window& window);

}  // namespace platform::hosts::sdl

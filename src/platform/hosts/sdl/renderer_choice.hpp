// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the window is drawn: through SDL's first-choice renderer when a GPU does the work, else
// by us into the window surface (a machine or X server without a GPU, where OpenGL would be
// rasterised on the CPU and SDL's software renderer would only add copies). A renderer the
// user names in SDL_RENDER_DRIVER is always kept.
#include <memory>

#include "platform/hosts/sdl/presenter.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

// Null when nothing can draw in the window, SDL's error saying why. `renderer` receives the
// renderer, if one is used; it must outlive the presenter. Where the display offers no GPU
// (display_gpu.hpp) no renderer is made, so OpenGL is never loaded.
std::unique_ptr<Presenter> MakePresenter(SDL_Window& window, RendererPtr& renderer);

}  // namespace platform::hosts::sdl

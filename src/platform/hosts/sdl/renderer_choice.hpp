// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the window is drawn: through SDL's first-choice renderer when a GPU does the work, else
// by us into the window surface (a machine or X server without a GPU, where OpenGL would be
// rasterised on the CPU and SDL's software renderer would only add copies). A renderer the
// user names in SDL_RENDER_DRIVER is always kept.
#include <memory>
#include <optional>

#include "platform/hosts/sdl/presenter.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

// Whether SDL's first-choice renderer draws on the CPU, asked in a child process before SDL is
// started here: a software OpenGL driver brings tens of MiB (LLVM) that stay mapped once
// loaded, even when the window is then drawn without it. nullopt when the child could not say,
// or the user chose the renderer.
std::optional<bool> FirstRendererDrawsOnCpu();

// Null when nothing can draw in the window, SDL's error saying why. `renderer` receives the
// renderer, if one is used; it must outlive the presenter. `on_cpu` is what
// FirstRendererDrawsOnCpu found.
std::unique_ptr<Presenter> MakePresenter(SDL_Window& window, RendererPtr& renderer,
                                         std::optional<bool> on_cpu);

}  // namespace platform::hosts::sdl

#pragma once
// The renderer for the window: SDL's first choice, unless that is OpenGL rasterised on the CPU
// (a machine or X server without a GPU), where SDL's own software renderer costs a fraction of
// the CPU. A renderer the user names in SDL_RENDER_DRIVER is always kept.
#include "platform/hosts/sdl_handles.hpp"

namespace platform::hosts::sdl {

RendererPtr MakeRenderer(SDL_Window& window);

}  // namespace platform::hosts::sdl

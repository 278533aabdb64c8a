// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/surface_presenter.hpp"

#include <cstdint>

namespace platform::hosts::sdl {

// Paints the screen into the window's own surface and sends the display either all of it or just
// the painter's rectangles. Suits checks the pixel format beforehand, and Present checks it again
// because the surface can be replaced between frames.
bool SurfacePresenter::Suits(SDL_Window& window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(&window);
  return surface && surface->format->format == SDL_PIXELFORMAT_RGB888;
}

bool SurfacePresenter::Present(const ScreenImage& screen, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(&window_);  // a new one after a resize
  if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
  const Extent output{surface->w, surface->h};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const bool all =
      painter_.Paint(screen, {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, output},
                     whole || surface != drawn_ || output != drawn_extent_);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Remembered so that another surface or size, or the null left by Reset, forces a whole paint
  // next time.
  drawn_ = surface;
  drawn_extent_ = output;
  if (all) return SDL_UpdateWindowSurface(&window_) == 0;
  const std::span<const SDL_Rect> rects = painter_.rects();
  // Nothing was redone, so the window already shows this frame.
  if (rects.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(&window_, rects.data(), static_cast<int>(rects.size())) == 0;
}

}  // namespace platform::hosts::sdl

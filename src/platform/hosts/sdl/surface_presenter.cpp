// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/surface_presenter.hpp"

#include <algorithm>
#include <cstdint>

namespace platform::hosts::sdl {

bool SurfacePresenter::Suits(SDL_Window& window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(&window);
  return surface && surface->format->format == SDL_PIXELFORMAT_RGB888;
}

// Rows that follow each other merge into one rectangle, so the display gets few requests.
void SurfacePresenter::AddRect(const SDL_Rect& rect) {
  if (!rects_.empty()) {
    SDL_Rect& last = rects_.back();
    if (last.y + last.h == rect.y) {
      const int left = std::min(last.x, rect.x);
      const int right = std::max(last.x + last.w, rect.x + rect.w);
      last.x = left;
      last.w = right - left;
      ++last.h;
      return;
    }
  }
  rects_.push_back(rect);
}

bool SurfacePresenter::Present(const ScreenImage& screen, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(&window_);  // a new one after a resize
  if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
  const Extent output{surface->w, surface->h};
  const Placement place = Fit4By3(output);
  const XrgbImage& image = screen.image();
  bool all = whole || surface != drawn_ || output != drawn_extent_;
  all = scaler_.Configure({image.width, image.height}, {place.width, place.height}) || all;
  if (all && (place.width != output.width || place.height != output.height)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the black border
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  rects_.clear();
  for (int y = 0; y < place.height; ++y) {
    const ColumnSpan columns =
        all ? ColumnSpan{0, place.width} : scaler_.ColumnsToRedo(y, screen.changes());
    if (columns.empty()) continue;
    auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                  (place.y + y) * surface->pitch) + place.x;
    scaler_.ScaleRow(image, y, columns, {line, static_cast<std::size_t>(place.width)});
    AddRect({place.x + columns.begin, place.y + y, columns.end - columns.begin, 1});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  drawn_ = surface;
  drawn_extent_ = output;
  if (all) return SDL_UpdateWindowSurface(&window_) == 0;
  if (rects_.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(&window_, rects_.data(), static_cast<int>(rects_.size())) == 0;
}

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/surface_presenter.hpp"

#include <algorithm>
#include <cstdint>

namespace platform::hosts::sdl {

namespace {

bool ReadsNoChange(const Tap& row, const RowChanges& changes) {
  return changes.row(row.first).empty() && changes.row(row.second).empty();
}

}  // namespace

bool SurfacePresenter::Suits(SDL_Window& window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(&window);
  return surface && surface->format->format == SDL_PIXELFORMAT_RGB888;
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
  rects_.Clear();
  for (int y = 0; y < place.height; ++y) {
    if (all) {
      runs_.assign(1, {0, place.width});
    } else if (ReadsNoChange(scaler_.RowTap(y), screen.changes())) {  // most rows, in most frames
      rects_.EndRow();
      continue;
    } else {
      scaler_.ColumnsToRedo(y, screen.changes(), runs_);
    }
    auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                  (place.y + y) * surface->pitch) + place.x;
    for (const ColumnSpan& run : runs_) {
      scaler_.ScaleRow(image, y, run, {line, static_cast<std::size_t>(place.width)});
      rects_.AddRun(place.x + run.begin, place.y + y, run.end - run.begin);
    }
    rects_.EndRow();
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  drawn_ = surface;
  drawn_extent_ = output;
  if (all) return SDL_UpdateWindowSurface(&window_) == 0;
  const std::span<const SDL_Rect> rects = rects_.rects();
  if (rects.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(&window_, rects.data(), static_cast<int>(rects.size())) == 0;
}

}  // namespace platform::hosts::sdl

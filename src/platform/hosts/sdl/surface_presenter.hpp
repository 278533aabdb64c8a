// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sharp picture drawn by us straight into the window surface, for when the only renderers
// at hand draw on the CPU anyway: only where the screen changed, and only those rectangles
// sent to the display.
#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/presenter.hpp"
#include "platform/hosts/sdl/run_painter.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

class SurfacePresenter final : public Presenter {
 public:
  // The window's surface must be 32-bit xRGB; false otherwise (or when there is none).
  static bool Suits(SDL_Window& window);
  explicit SurfacePresenter(SDL_Window& window) : window_(window) {}

  bool Present(const ScreenImage& screen, bool whole) override;
  void Reset() override { drawn_ = nullptr; }

 private:
  SDL_Window& window_;
  const SDL_Surface* drawn_ = nullptr;  // the window surface holding the last picture
  Extent drawn_extent_;
  RunPainter painter_;
};

}  // namespace platform::hosts::sdl

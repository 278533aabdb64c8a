// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sharp picture through an SDL renderer: the frame is enlarged by a whole multiple into a
// target texture with nearest neighbour, then drawn to the window with linear filtering.
#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/presenter.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"

namespace platform::hosts::sdl {

class SharpPresenter final : public Presenter {
 public:
  explicit SharpPresenter(SDL_Renderer& renderer) : renderer_(renderer) {}

  bool Present(const ScreenImage& screen, bool whole) override;
  void Reset() override;

 private:
  bool UploadFrame(const XrgbImage& image);
  SDL_Texture* Upscaled(Extent size);

  SDL_Renderer& renderer_;
  TexturePtr frame_texture_;
  Extent frame_extent_;
  TexturePtr upscaled_;
  Extent upscaled_extent_;
};

}  // namespace platform::hosts::sdl

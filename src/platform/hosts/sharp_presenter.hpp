#pragma once
// Shows a frame sharply at any window size: nearest neighbour up to the largest whole multiple
// that fits, then linear filtering to the exact 4:3 size, letterboxed in black.
#include "platform/hosts/layout.hpp"
#include "platform/hosts/sdl_handles.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts::sdl {

class SharpPresenter {
 public:
  explicit SharpPresenter(SDL_Renderer& renderer) : renderer_(renderer) {}

  // Uploads, draws and presents `frame`; false when the renderer fails.
  bool Present(const vga::RgbFrame& frame);
  // Drops the textures (after the renderer lost them); they are made again on the next frame.
  void Reset();

 private:
  bool UploadFrame(const vga::RgbFrame& frame);
  SDL_Texture* Upscaled(Extent size);

  SDL_Renderer& renderer_;
  TexturePtr frame_texture_;
  Extent frame_extent_;
  TexturePtr upscaled_;
  Extent upscaled_extent_;
};

}  // namespace platform::hosts::sdl

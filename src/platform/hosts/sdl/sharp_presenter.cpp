// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/sharp_presenter.hpp"

namespace platform::hosts::sdl {

namespace {
// The renderer's usual 32-bit format, the one window surfaces have, so no pixel is converted.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_RGB888;
constexpr int kBytesPerPixel = 4;
}  // namespace

// The texture is kept from frame to frame and made again only when the frame's size changes or
// Reset has dropped it.
bool SharpPresenter::UploadFrame(const XrgbImage& image) {
  const Extent extent{image.width, image.height};
  if (!frame_texture_ || extent != frame_extent_) {
    frame_texture_.reset(SDL_CreateTexture(&renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                           extent.width, extent.height));
    if (!frame_texture_) return false;
    SDL_SetTextureScaleMode(frame_texture_.get(), SDL_ScaleModeNearest);
    frame_extent_ = extent;
  }
  // The pitch is in bytes, so a 320-pixel row is 1280; the image's rows must follow each other
  // without padding.
  return SDL_UpdateTexture(frame_texture_.get(), nullptr, image.pixels.data(),
                           image.width * kBytesPerPixel) == 0;
}

// The render target of the nearest-neighbour step; nullptr when the renderer has none.
SDL_Texture* SharpPresenter::Upscaled(Extent size) {
  if (upscaled_ && size == upscaled_extent_) return upscaled_.get();
  // Emptied before the new one is made, so after a failure the old extent cannot match and the
  // next call tries again.
  upscaled_.reset();
  if (SDL_RenderTargetSupported(&renderer_) != SDL_TRUE) return nullptr;
  upscaled_.reset(SDL_CreateTexture(&renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET,
                                    size.width, size.height));
  if (!upscaled_) return nullptr;
  SDL_SetTextureScaleMode(upscaled_.get(), SDL_ScaleModeLinear);
  upscaled_extent_ = size;
  return upscaled_.get();
}

// False means nothing was shown. A missing render target is no failure: the frame texture is then
// stretched straight to the window.
bool SharpPresenter::Present(const ScreenImage& screen, bool /*whole: a renderer redraws all*/) {
  if (!UploadFrame(screen.image())) return false;
  int output_w = 0, output_h = 0;
  if (SDL_GetRendererOutputSize(&renderer_, &output_w, &output_h) != 0) return false;
  const Placement place = Fit4By3({output_w, output_h});
  const SDL_Rect destination{place.x, place.y, place.width, place.height};

  SDL_Texture* shown = frame_texture_.get();
  if (SDL_Texture* upscaled = Upscaled(WholeMultiple(frame_extent_, {place.width, place.height}))) {
    if (SDL_SetRenderTarget(&renderer_, upscaled) == 0) {
      SDL_RenderCopy(&renderer_, frame_texture_.get(), nullptr, nullptr);
      // Back to the window, or the clear and the final copy below would land in the texture.
      SDL_SetRenderTarget(&renderer_, nullptr);
      shown = upscaled;
    }
  }
  // Clearing wipes the whole output, so it comes before the copy; a picture that fills the output
  // covers it all anyway.
  if (place.width != output_w || place.height != output_h) {  // the black border
    SDL_SetRenderDrawColor(&renderer_, 0, 0, 0, 255);
    SDL_RenderClear(&renderer_);
  }
  SDL_RenderCopy(&renderer_, shown, nullptr, &destination);
  SDL_RenderPresent(&renderer_);
  return true;
}

// The extents may stay: both size checks test the pointer first, so the next Present makes both
// textures again.
void SharpPresenter::Reset() {
  upscaled_.reset();
  frame_texture_.reset();
}

}  // namespace platform::hosts::sdl

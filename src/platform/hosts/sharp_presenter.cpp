/*
 * Puts a frame on the window through SDL's renderer. The pixels go into a streaming texture of the
 * frame's own size, that is enlarged unfiltered into an off-screen texture, and the result is
 * stretched linearly into the 4:3 rectangle. Both textures are kept from frame to frame and made
 * again when the size they need changes or Reset has dropped them. Where the off-screen step
 * cannot be had, the frame texture is stretched to the rectangle directly.
 */
#include "platform/hosts/sharp_presenter.hpp"

#include <cstdint>

namespace platform::hosts::sdl {

namespace {

// The frame texture is in the renderer's usual 32-bit format, the one window surfaces have,
// so that the software renderer can scale it without converting every pixel.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_RGB888;
}  // namespace

bool SharpPresenter::UploadFrame(const vga::RgbFrame& frame) {
  const Extent extent{frame.width, frame.height};
  // After Reset the texture is null while frame_extent_ keeps its old size, so the size alone
  // would not show that a new one is needed.
  if (!frame_texture_ || extent != frame_extent_) {
    frame_texture_.reset(SDL_CreateTexture(&renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                           extent.width, extent.height));
    if (!frame_texture_) return false;
    SDL_SetTextureScaleMode(frame_texture_.get(), SDL_ScaleModeNearest);
    frame_extent_ = extent;
  }
  void* pixels = nullptr;
  int pitch_bytes = 0;
  if (SDL_LockTexture(frame_texture_.get(), nullptr, &pixels, &pitch_bytes) != 0) return false;
  const std::uint8_t* rgb = frame.rgb.data();
  for (int y = 0; y < extent.height; ++y) {
    // Rows start pitch_bytes apart, which may be more than four bytes a pixel; the source has no
    // gaps between its rows.
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch_bytes);
    for (int x = 0; x < extent.width; ++x, rgb += 3) {
      // Red ends up highest: 255, 128, 0 becomes 0xFF8000.
      row[x] = Uint32{rgb[0]} << 16 | Uint32{rgb[1]} << 8 | Uint32{rgb[2]};
    }
  }
  SDL_UnlockTexture(frame_texture_.get());
  return true;
}

// The render target of the nearest-neighbour step; nullptr when the renderer has none.
SDL_Texture* SharpPresenter::Upscaled(Extent size) {
  if (upscaled_ && size == upscaled_extent_) return upscaled_.get();
  upscaled_.reset();
  if (SDL_RenderTargetSupported(&renderer_) != SDL_TRUE) return nullptr;
  upscaled_.reset(SDL_CreateTexture(&renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET,
                                    size.width, size.height));
  if (!upscaled_) return nullptr;
  SDL_SetTextureScaleMode(upscaled_.get(), SDL_ScaleModeLinear);
  // Stored only on success; after a failure upscaled_ is null, so the next frame tries again.
  upscaled_extent_ = size;
  return upscaled_.get();
}

bool SharpPresenter::Present(const vga::RgbFrame& frame) {
  if (!UploadFrame(frame)) return false;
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
  if (place.width != output_w || place.height != output_h) {  // the black border
    SDL_SetRenderDrawColor(&renderer_, 0, 0, 0, 255);
    SDL_RenderClear(&renderer_);
  }
  SDL_RenderCopy(&renderer_, shown, nullptr, &destination);
  SDL_RenderPresent(&renderer_);
  return true;
}

void SharpPresenter::Reset() {
  upscaled_.reset();
  frame_texture_.reset();
}

}  // namespace platform::hosts::sdl

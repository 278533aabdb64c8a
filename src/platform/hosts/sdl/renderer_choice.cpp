// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/renderer_choice.hpp"

#include <SDL_opengl.h>

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/hosts/sdl/display_gpu.hpp"
#include "platform/hosts/sdl/sharp_presenter.hpp"
#include "platform/hosts/sdl/surface_presenter.hpp"
#include "platform/hosts/sdl/xshm_presenter.hpp"

namespace platform::hosts::sdl {

namespace {

bool RasterisesOnCpu(SDL_Renderer& renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(&renderer, &info) != 0) return false;
  const std::string_view name = info.name ? info.name : "";
  if (name != "opengl" && name != "opengles2") return false;
  // The renderer's context is current; ask it who draws.
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (!address) return false;
  GetString get_string = nullptr;
  std::memcpy(&get_string, &address, sizeof get_string);
  const GLubyte* drawn_by = get_string(GL_RENDERER);
  if (!drawn_by) return false;
  const std::string_view who(reinterpret_cast<const char*>(drawn_by));
  constexpr std::array<std::string_view, 4> kCpuRasterisers = {"llvmpipe", "softpipe",
                                                               "Software Rasterizer", "SWR"};
  for (std::string_view cpu : kCpuRasterisers) {
    if (who.find(cpu) != std::string_view::npos) return true;
  }
  return false;
}

bool DrawsOnCpu(SDL_Renderer& renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(&renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    return true;
  }
  return RasterisesOnCpu(renderer);
}

// The fewest bits a pixel anything here draws in: SDL's renderers and our presenters take 15-,
// 16-, 24- and 32-bit displays, none a palette of 256 colours.
constexpr int kFewestBitsPerPixel = 15;

// SDL says only that no renderer matched; where the display is too shallow, say that instead.
void SayWhyNothingDraws(SDL_Window& window) {
  const Uint32 format = SDL_GetWindowPixelFormat(&window);
  const std::optional<int> bits = format != SDL_PIXELFORMAT_UNKNOWN
                                      ? std::optional<int>(SDL_BITSPERPIXEL(format))
                                      : XWindowDepth(window);
  if (!bits || *bits >= kFewestBitsPerPixel) return;
  SDL_SetError("the display has %d bits a pixel; the window needs at least %d", *bits,
               kFewestBitsPerPixel);
}

}  // namespace

std::unique_ptr<Presenter> MakePresenter(SDL_Window& window, RendererPtr& renderer) {
  // A window surface drawn on the CPU goes to the display as it is, not through OpenGL that may
  // itself be on the CPU; GPU renderers do not use it, and the user's environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool user_chose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (user_chose || OffersGpu(FactsOf(window))) {
    // Asked again once made: a display can offer a GPU that its OpenGL driver does not use.
    // The software driver then stays loaded, but the window is drawn the faster way.
    renderer.reset(SDL_CreateRenderer(&window, -1, SDL_RENDERER_TARGETTEXTURE));
    if (renderer && (user_chose || !DrawsOnCpu(*renderer))) return std::make_unique<SharpPresenter>(*renderer);
  }
  renderer.reset();
  if (std::unique_ptr<Presenter> shared = MakeXShmPresenter(window)) return shared;
  if (SurfacePresenter::Suits(window)) return std::make_unique<SurfacePresenter>(window);
  renderer.reset(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) {
    SayWhyNothingDraws(window);
    return nullptr;
  }
  return std::make_unique<SharpPresenter>(*renderer);
}

}  // namespace platform::hosts::sdl

/*
 * Picks the renderer for a window in two tries: SDL's own choice first, then its software renderer
 * when that try failed or turned out to be OpenGL drawn by the CPU. Only a living GL context can
 * name what draws for it, so the first renderer is made, asked and perhaps destroyed before the
 * second one is made. The result is still null when both tries fail.
 */
#include "platform/hosts/renderer_choice.hpp"

#include <SDL_opengl.h>

#include <array>
#include <cstring>
#include <string_view>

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
  // Copied by its bytes, as C++ does not promise a cast from a data pointer to a function pointer.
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

}  // namespace

RendererPtr MakeRenderer(SDL_Window& window) {
  const bool user_chose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  RendererPtr renderer(SDL_CreateRenderer(&window, -1, SDL_RENDERER_TARGETTEXTURE));
  if (renderer && !user_chose && RasterisesOnCpu(*renderer)) {
    // SDL allows one renderer per window, so the first must go before the software one is made.
    renderer.reset();
    // The software renderer's window surface must not go through that GL either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer) renderer.reset(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
  return renderer;
}

}  // namespace platform::hosts::sdl

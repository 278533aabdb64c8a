// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Owning handles for SDL resources. Only hosts/ includes SDL.
#include <SDL.h>

#include <memory>

namespace platform::hosts::sdl {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// SDL itself, initialised for video; SDL_Quit when it goes, after every other handle.
class Library {
 public:
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (initialised_) SDL_Quit();
  }
  bool Init() { return initialised_ = SDL_Init(SDL_INIT_VIDEO) == 0; }
  // The display has gone: SDL's video is left as it is, since shutting it down would talk to
  // the display, and the process ends soon after.
  void Abandon() { initialised_ = false; }

 private:
  bool initialised_ = false;
};

}  // namespace platform::hosts::sdl

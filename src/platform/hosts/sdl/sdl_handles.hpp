// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Owning handles for SDL resources. Only hosts/ includes SDL.
#include <SDL.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define SL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SL_LEAK_CHECKED 1
#endif
#endif
#ifdef SL_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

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

// Lets go of what `owner` holds without closing it, for when closing would talk to a display
// that has gone and the process ends next; a leak checker is told it was let go of on purpose.
template <typename T, typename Deleter>
void Abandon(std::unique_ptr<T, Deleter>& owner) {
  [[maybe_unused]] T* const let_go = owner.release();
#ifdef SL_LEAK_CHECKED
  __lsan_ignore_object(let_go);
#endif
}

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

// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own shared-memory image on a real X server (ctest runs these under Xvfb at 24
// bits): what the server ends up showing is what the painter draws, after whole frames,
// changed pixels alone and a resize; and the frames' completions never hide another event.
#include "platform/hosts/sdl/xshm_presenter.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/sdl/run_painter.hpp"
#include "platform/vga/vga.hpp"

// Xlib's macros (None, Bool, Status) come last, after every header that might use the names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using platform::hosts::Extent;
using platform::hosts::ScreenImage;
using platform::hosts::sdl::MakeXShmPresenter;
using platform::hosts::sdl::PixelTarget;
using platform::hosts::sdl::RunPainter;
using platform::vga::Vga;

struct SdlVideo {
  SdlVideo() { ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  ~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  bool ready = false;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

Vga Pattern() {
  Vga vga;
  vga.SetMode(platform::vga::VideoMode::Graphics);
  for (int i = 0; i < 256; ++i) {
    vga.dac()[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i * 3 % 64),
                                              static_cast<std::uint8_t>(i * 7 % 64)};
  }
  for (int y = 0; y < platform::vga::kGraphicsHeight; ++y) {
    for (int x = 0; x < platform::vga::kGraphicsWidth; ++x) {
      vga.pixel(x, y) = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    }
  }
  return vga;
}

// The whole picture as the painter draws it from nothing, at `size`.
std::vector<std::uint32_t> Expected(const ScreenImage& screen, Extent size) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  RunPainter painter;
  painter.Paint(screen, {reinterpret_cast<std::uint8_t*>(pixels.data()), size.width * 4, size}, true);
  return pixels;
}

// What the X server holds for the window, as 0x00RRGGBB.
std::vector<std::uint32_t> Shown(SDL_Window& window, Extent size) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  return pixels;
}

int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

TEST(XShmPresenter, TheServerShowsWhatThePainterDrawsThroughChangesAndAResize) {
  if (!std::getenv("SL_TEST_X_SERVER")) GTEST_SKIP() << "runs under the Xvfb ctest starts for it";
  SdlVideo video;
  ASSERT_TRUE(video.ready) << SDL_GetError();
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE));
  ASSERT_TRUE(window) << SDL_GetError();
  std::unique_ptr<platform::hosts::sdl::Presenter> presenter = MakeXShmPresenter(*window);
  ASSERT_TRUE(presenter) << "a local X server at 24 bits takes a shared image";

  Vga vga = Pattern();
  ScreenImage screen;
  screen.Update(vga);
  ASSERT_TRUE(presenter->Present(screen, true));
  EXPECT_EQ(Differences(Shown(*window, {640, 480}), Expected(screen, {640, 480})), 0) << "the whole picture";

  // A few pixels, far apart, and a colour register: only their rectangles go to the server.
  vga.pixel(0, 0) ^= 1;
  vga.pixel(160, 100) ^= 1;
  vga.pixel(319, 199) ^= 1;
  vga.dac()[(7 * 9 + 13 * 4) % 251] = {63, 0, 63};
  screen.Update(vga);
  ASSERT_TRUE(presenter->Present(screen, false));
  EXPECT_EQ(Differences(Shown(*window, {640, 480}), Expected(screen, {640, 480})), 0) << "after the changes";

  // A wider window: a new image, the picture letterboxed in black.
  SDL_SetWindowSize(window.get(), 800, 480);
  SDL_PumpEvents();
  vga.pixel(5, 5) ^= 1;
  screen.Update(vga);
  ASSERT_TRUE(presenter->Present(screen, false));
  EXPECT_EQ(Differences(Shown(*window, {800, 480}), Expected(screen, {800, 480})), 0) << "after the resize";
}

// The frames' completions are the presenter's to take, so most frames need no event pump; any
// other event, a key here, stays queued for SDL.
TEST(XShmPresenter, TakesItsCompletionsAndLeavesTheRestToTheWindow) {
  if (!std::getenv("SL_TEST_X_SERVER")) GTEST_SKIP() << "runs under the Xvfb ctest starts for it";
  SdlVideo video;
  ASSERT_TRUE(video.ready) << SDL_GetError();
  std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_SHOWN));
  ASSERT_TRUE(window) << SDL_GetError();
  std::unique_ptr<platform::hosts::sdl::Presenter> presenter = MakeXShmPresenter(*window);
  ASSERT_TRUE(presenter);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window.get(), &info));
  Display* display = info.info.x11.display;
  XSync(display, False);
  SDL_PumpEvents();  // the window's own mapping and exposure

  Vga vga = Pattern();
  ScreenImage screen;
  for (int frame = 0; frame < 3; ++frame) {
    vga.pixel(frame, 0) ^= 1;
    screen.Update(vga);
    ASSERT_TRUE(presenter->Present(screen, frame == 0));
  }
  XSync(display, False);  // every completion is in
  EXPECT_FALSE(presenter->EventsForWindow()) << "only completions came";
  EXPECT_EQ(XEventsQueued(display, QueuedAlready), 0);

  vga.pixel(9, 9) ^= 1;
  screen.Update(vga);
  ASSERT_TRUE(presenter->Present(screen, false));
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.display = display;
  key.xkey.window = info.info.x11.window;
  key.xkey.keycode = XKeysymToKeycode(display, XK_space);
  key.xkey.same_screen = True;
  XSendEvent(display, info.info.x11.window, True, KeyPressMask, &key);
  XSync(display, False);
  EXPECT_TRUE(presenter->EventsForWindow()) << "a key came after the completion";
  ASSERT_GE(XEventsQueued(display, QueuedAlready), 1);
  XEvent next;
  XPeekEvent(display, &next);
  EXPECT_EQ(next.type, KeyPress);
}

}  // namespace

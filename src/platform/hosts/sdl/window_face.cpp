// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/window_face.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "platform/hosts/audio/sdl_speaker.hpp"
#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/renderer_choice.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"
#include "platform/hosts/sdl/sdl_keys.hpp"
#include "platform/hosts/sdl/x_connection.hpp"
#include "platform/hosts/text_keys.hpp"

namespace platform::hosts {

namespace {

constexpr const char* kTitle = "Silver Lagoon";
// Shown frames between two runs of SDL's event pump when the display sent nothing for it.
constexpr int kFramesPerPump = 15;
// What a display that does not tell its rate (Xvfb, some drivers) is taken to show.
constexpr int kAssumedRefreshHz = 60;

// SDL falls back to drawing nowhere when there is no display; only a user may ask for that.
bool DrawsNowhere() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver ? driver : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return (name == "offscreen" || name == "dummy") && !(asked && name == asked);
}

Failure NoDisplay(const char* what) {
  return {std::string("no display for the window (") + what + ": " + SDL_GetError() +
          "); run with --headless to do without one"};
}

}  // namespace

struct WindowFace::Window {
  void HandleDisplayEvent(const SDL_Event& event);
  void ReadRefreshRate();
  void UpdateTitle();

  sdl::Library library;  // first in, last out
  sdl::WindowPtr window;
  sdl::RendererPtr renderer;  // none when we draw into the window surface
  std::unique_ptr<sdl::Presenter> presenter;
  bool redraw = true;         // the window needs drawing even if the screen is unchanged
  int frames_since_pump = 0;  // shown without running SDL's event pump
  int refresh_hz = 0;
  bool recording = false;
  std::string message;
  ScreenImage stamped;  // the screen with the message over it, while there is one
};

Result<std::unique_ptr<WindowFace>> WindowFace::Open(const WindowOptions& options, Reporter& reporter) {
  // Signals are the run's to turn into exit statuses, not SDL's to turn into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto w = std::make_unique<Window>();
  const std::optional<bool> draws_on_cpu = sdl::FirstRendererDrawsOnCpu();  // before SDL starts here
  if (!w->library.Init()) return NoDisplay("SDL video");
  if (DrawsNowhere()) {
    SDL_SetError("only the %s video driver is available", SDL_GetCurrentVideoDriver());
    return NoDisplay("SDL video");
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const WindowSize window = ChooseWindowSize(options.scale, {usable.w, usable.h});
  if (window.reduced) {
    reporter.Report("--scale " + std::to_string(options.scale) + " does not fit the screen's " +
                    std::to_string(usable.w) + "x" + std::to_string(usable.h) + "; the window is " +
                    std::to_string(window.size.width) + "x" + std::to_string(window.size.height));
  }
  // Centred in the usable area, clear of panels, rather than on the whole display.
  const int x = usable.w > 0 ? usable.x + (usable.w - window.size.width) / 2 : SDL_WINDOWPOS_CENTERED;
  const int y = usable.h > 0 ? usable.y + (usable.h - window.size.height) / 2 : SDL_WINDOWPOS_CENTERED;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window.reset(SDL_CreateWindow(kTitle, x, y, window.size.width, window.size.height, flags));
  if (!w->window) return NoDisplay("window");
  SDL_SetWindowMinimumSize(w->window.get(), kBaseWindow.width / 2, kBaseWindow.height / 2);
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  w->presenter = sdl::MakePresenter(*w->window, w->renderer, draws_on_cpu);
  if (!w->presenter) return NoDisplay("renderer");
  sdl::WatchXConnection(*w->window);
  w->ReadRefreshRate();
  SDL_StartTextInput();
  return std::make_unique<WindowFace>(std::move(w));
}

WindowFace::WindowFace(std::unique_ptr<Window> window) : window_(std::move(window)) {}

WindowFace::~WindowFace() {
  if (!sdl::XConnectionLost()) return;
  // Closing any of them would talk to a display that is gone; the program ends next.
  static_cast<void>(window_->presenter.release());
  static_cast<void>(window_->renderer.release());
  static_cast<void>(window_->window.release());
  window_->library.Abandon();
}

std::int64_t WindowFace::present_interval_ns() const {
  const int hz = window_->refresh_hz > 0 ? window_->refresh_hz : kAssumedRefreshHz;
  return 1'000'000'000 / hz;
}

// A window change or a lost render target: the next picture goes out whole.
void WindowFace::Window::HandleDisplayEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_RENDER_DEVICE_RESET: presenter->Reset(); [[fallthrough]];
    case SDL_WINDOWEVENT: ReadRefreshRate(); [[fallthrough]];
    case SDL_RENDER_TARGETS_RESET: redraw = true; break;
    default: break;
  }
}

// The window may have moved to another display.
void WindowFace::Window::ReadRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window.get());
  refresh_hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

void WindowFace::Window::UpdateTitle() {
  std::string title = kTitle;
  if (recording) title += " (recording)";
  SDL_SetWindowTitle(window.get(), title.c_str());
}

FaceInput WindowFace::Poll() {
  Window& w = *window_;
  FaceInput input;
  if (sdl::XConnectionLost()) {
    input.gone = "the connection to the X server was lost";
    return input;
  }
  // SDL's event pump reads the connection several times over, and under X most frames bring
  // nothing but the shared image's completions. It still runs a few times a second for what
  // SDL does on its own, such as keeping the screen saver off.
  if (!w.presenter->EventsForWindow() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) &&
      ++w.frames_since_pump < kFramesPerPump) {
    return input;
  }
  w.frames_since_pump = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: input.actions.push_back(HostAction::Close); return input;
      case SDL_KEYDOWN:
        if (const std::optional<sdl::HostKey> host_key = sdl::HostKeyOf(event.key)) {
          switch (*host_key) {
            case sdl::HostKey::ToggleFullscreen: input.actions.push_back(HostAction::Fullscreen); break;
            case sdl::HostKey::Screenshot: input.actions.push_back(HostAction::Screenshot); break;
            case sdl::HostKey::Record: input.actions.push_back(HostAction::Record); break;
            case sdl::HostKey::Quit: input.actions.push_back(HostAction::Interrupt); return input;
          }
        } else {
          if (!sdl::IsModifierKey(event.key)) input.pressed = true;
          if (const std::optional<Key> key = sdl::PcKeyOf(event.key)) input.keys.push_back(*key);
        }
        break;
      case SDL_TEXTINPUT:
        for (const Key& key : KeysForText(event.text.text)) input.keys.push_back(key);
        break;
      default: w.HandleDisplayEvent(event); break;
    }
  }
  return input;
}

void WindowFace::Present(const Screen& screen, bool whole) {
  Window& w = *window_;
  if (sdl::XConnectionLost()) return;
  const bool all = whole || w.redraw;
  if (!screen.changed && !all) return;
  if (w.message.empty()) {
    w.presenter->Present(*screen.image, all);
  } else {
    w.stamped = *screen.image;
    w.stamped.Stamp(w.message);
    w.presenter->Present(w.stamped, true);
  }
  w.redraw = false;
}

void WindowFace::Wait(std::int64_t ns) {
  const std::int64_t ms = ns / 1'000'000;
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

void WindowFace::WaitForInput(std::int64_t ns) {
  SDL_WaitEventTimeout(nullptr, static_cast<int>(ns / 1'000'000));
}

void WindowFace::ShowMessage(std::string_view text) {
  window_->message = text;
  window_->redraw = true;  // drawn over the picture, or taken off it
}

void WindowFace::ShowRecording(bool recording) {
  window_->recording = recording;
  window_->UpdateTitle();
}

void WindowFace::ToggleFullscreen() {
  SDL_Window* window = window_->window.get();
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  window_->redraw = true;
}

Result<std::unique_ptr<Speaker>> WindowFace::OpenSpeaker(const AudioFormat& format) {
  return audio::OpenSdlSpeaker(format);
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/window_face.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/hosts/audio/sdl_speaker.hpp"
#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/renderer_choice.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"
#include "platform/hosts/sdl/sdl_keys.hpp"
#include "platform/hosts/sdl/video_drivers.hpp"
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

class WindowFace final : public Face {
 public:
  // Why the window cannot be opened, or nullopt once it is.
  std::optional<Failure> Open(const WindowOptions& options, Reporter& reporter);
  ~WindowFace() override;

  bool wants_image() const override { return true; }
  std::int64_t present_interval_ns() const override {
    return 1'000'000'000 / (refresh_hz_ > 0 ? refresh_hz_ : kAssumedRefreshHz);
  }
  void Present(const Screen& screen, bool whole) override;
  FaceInput Poll() override;
  void Wait(std::int64_t ns) override {
    if (ns >= 1'000'000) SDL_Delay(static_cast<Uint32>(ns / 1'000'000));
  }
  void WaitForInput(std::int64_t ns) override { SDL_WaitEventTimeout(nullptr, static_cast<int>(ns / 1'000'000)); }
  void ShowMessage(std::string_view text) override {
    message_ = text;
    redraw_ = true;  // drawn over the picture, or taken off it
  }
  void ShowInspection(const Inspection* inspection) override {
    // Shown or taken off: the window whole; its lines changed: the box's rows.
    if (inspection_.has_value() != (inspection != nullptr)) redraw_ = true;
    inspection_ = inspection ? std::optional(*inspection) : std::nullopt;
    restamp_ = true;
  }
  void ShowRecording(bool recording) override {
    SDL_SetWindowTitle(window_.get(), recording ? "Silver Lagoon (recording)" : kTitle);
  }
  void ToggleFullscreen() override;
  Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) override {
    return audio::OpenSdlSpeaker(format);
  }
  bool keeps_final_screen() const override { return true; }

 private:
  void HandleDisplayEvent(const SDL_Event& event);
  void ReadRefreshRate();

  sdl::Library library_;  // first in, last out
  sdl::WindowPtr window_;
  sdl::RendererPtr renderer_;  // none when we draw into the window surface
  std::unique_ptr<sdl::Presenter> presenter_;
  bool redraw_ = true;         // the window needs drawing even if the screen is unchanged
  bool restamp_ = false;       // what goes over the screen changed
  int frames_since_pump_ = 0;  // shown without running SDL's event pump
  int refresh_hz_ = 0;
  std::string message_;
  std::optional<Inspection> inspection_;
  ScreenImage stamped_;  // the screen with the message over it, while there is one
};

std::optional<Failure> WindowFace::Open(const WindowOptions& options, Reporter& reporter) {
  // Signals are the run's to turn into exit statuses, not SDL's to turn into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl::LeaveOutUnreachableWayland();
  if (!library_.Init()) return NoDisplay("SDL video");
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
  window_.reset(SDL_CreateWindow(kTitle, x, y, window.size.width, window.size.height, flags));
  if (!window_) return NoDisplay("window");
  SDL_SetWindowMinimumSize(window_.get(), kBaseWindow.width / 2, kBaseWindow.height / 2);
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  presenter_ = sdl::MakePresenter(*window_, renderer_);
  if (!presenter_) return NoDisplay("renderer");
  sdl::WatchXConnection(*window_);
  ReadRefreshRate();
  SDL_StartTextInput();
  return std::nullopt;
}

WindowFace::~WindowFace() {
  if (!(window_ ? sdl::XConnectionGoneNow(*window_) : sdl::XConnectionLost())) return;
  // Closing any of them would talk to a display that is gone; the program ends next.
  sdl::Abandon(presenter_);
  sdl::Abandon(renderer_);
  sdl::Abandon(window_);
  library_.Abandon();
}

// A window change or a lost render target: the next picture goes out whole.
void WindowFace::HandleDisplayEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_RENDER_DEVICE_RESET: presenter_->Reset(); [[fallthrough]];
    case SDL_WINDOWEVENT: ReadRefreshRate(); [[fallthrough]];
    case SDL_RENDER_TARGETS_RESET: redraw_ = true; break;
    default: break;
  }
}

// The window may have moved to another display.
void WindowFace::ReadRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  refresh_hz_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

FaceInput WindowFace::Poll() {
  FaceInput input;
  if (sdl::XConnectionLost()) {
    input.gone = "the connection to the X server was lost";
    return input;
  }
  // SDL's event pump reads the connection several times over, and under X most frames bring
  // nothing but the shared image's completions. It still runs a few times a second for what
  // SDL does on its own, such as keeping the screen saver off.
  if (!presenter_->EventsForWindow() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) &&
      ++frames_since_pump_ < kFramesPerPump) {
    return input;
  }
  frames_since_pump_ = 0;
  bool chord = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: input.actions.push_back(HostAction::Close); return input;
      case SDL_KEYDOWN:
        if (const std::optional<HostAction> action = sdl::HostKeyOf(event.key)) {
          input.actions.push_back(*action);
          if (*action == HostAction::Interrupt) return input;
          chord = true;  // some systems also send the chord's character as text
        } else {
          if (!sdl::IsModifierKey(event.key)) input.pressed = true;
          if (const std::optional<Key> key = sdl::PcKeyOf(event.key)) input.keys.push_back(*key);
        }
        break;
      case SDL_TEXTINPUT:
        if (!std::exchange(chord, false)) {
          for (const Key& key : KeysForText(event.text.text)) input.keys.push_back(key);
        }
        break;
      default: HandleDisplayEvent(event); break;
    }
  }
  return input;
}

void WindowFace::Present(const Screen& screen, bool whole) {
  if (sdl::XConnectionLost()) return;
  const bool all = whole || redraw_;
  if (!screen.changed && !all && !restamp_) return;
  if (message_.empty() && !inspection_) {
    presenter_->Present(*screen.image, all);
  } else {
    // The stamps mark what they cover as changed, the message every row.
    stamped_.CopyPicture(*screen.image);
    if (inspection_) stamped_.Stamp(*inspection_);
    if (!message_.empty()) stamped_.Stamp(message_);
    presenter_->Present(stamped_, all);
  }
  redraw_ = false;
  restamp_ = false;
}

void WindowFace::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

}  // namespace

Result<std::unique_ptr<Face>> OpenWindowFace(const WindowOptions& options, Reporter& reporter) {
  auto face = std::make_unique<WindowFace>();
  if (std::optional<Failure> failure = face->Open(options, reporter)) return *failure;
  return std::unique_ptr<Face>(std::move(face));
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/sdl_host.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/hosts/captures.hpp"
#include "platform/hosts/final_screen.hpp"
#include "platform/hosts/present_gate.hpp"
#include "platform/hosts/run_limit.hpp"
#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/signals.hpp"
#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/renderer_choice.hpp"
#include "platform/hosts/sdl/sdl_audio.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"
#include "platform/hosts/sdl/sdl_keys.hpp"
#include "platform/hosts/text_keys.hpp"
#include "platform/hosts/wall_pacer.hpp"
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

using WallClock = std::chrono::steady_clock;

// Virtual time this far behind wall time is not caught up by rushing: the reference moves.
// How often the wait for the last key looks for a signal or the end of --stop-after.
constexpr int kDismissalPollMs = 200;
// Shown frames between two runs of SDL's event pump when the display sent nothing for it.
constexpr int kFramesPerPump = 15;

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

struct SdlHost::Window {
  Window(const HostOptions& options, Reporter& told)
      : reporter(told),
        captures(options, told),
        limit(options.stop_after_ns),
        stop_after_ns(options.stop_after_ns),
        screenshot_stem(options.screenshot_stem) {}

  // The one way SDL events reach the PC: the host's own keys act, the rest are typed.
  void TakeEvents(Pc& pc);
  void HandleHostKey(sdl::HostKey key, const vga::Vga& vga);
  void HandleDisplayEvent(const SDL_Event& event);
  void Show(const vga::Vga& vga, bool even_if_unchanged);
  void ReadRefreshRate();
  void Pace(std::int64_t virtual_ns);
  void WaitForDismissal(const vga::Vga& vga);
  void ToggleFullscreen();
  void ToggleRecording();

  sdl::Library library;  // first in, last out
  sdl::WindowPtr window;
  sdl::RendererPtr renderer;  // none when we draw into the window surface
  std::unique_ptr<sdl::Presenter> presenter;
  Reporter& reporter;
  Captures captures;
  RunLimit limit;
  std::optional<std::int64_t> stop_after_ns;
  SignalWatch signals;
  std::string screenshot_stem;
  ScreenImage screen;
  bool redraw = true;             // the window needs drawing even if the screen is unchanged
  bool closed = false;            // the user closed the window or pressed Ctrl+C
  int frames_since_pump = 0;      // shown without running SDL's event pump
  WallPacer pacer;
  PresentGate present_gate;
};

Result<std::unique_ptr<SdlHost>> SdlHost::Open(const HostOptions& options, Reporter& reporter) {
  const bool fullscreen = options.fullscreen;
  const int asked_scale = options.scale;
  // Signals are ours to turn into exit statuses (SignalWatch), not SDL's to turn into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto w = std::make_unique<Window>(options, reporter);
  const std::optional<bool> draws_on_cpu = sdl::FirstRendererDrawsOnCpu();  // before SDL starts here
  if (!w->library.Init()) return NoDisplay("SDL video");
  if (DrawsNowhere()) {
    SDL_SetError("only the %s video driver is available", SDL_GetCurrentVideoDriver());
    return NoDisplay("SDL video");
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const WindowSize window = ChooseWindowSize(asked_scale, {usable.w, usable.h});
  if (window.reduced) {
    reporter.Report("--scale " + std::to_string(asked_scale) + " does not fit the screen's " +
                    std::to_string(usable.w) + "x" + std::to_string(usable.h) + "; the window is " +
                    std::to_string(window.size.width) + "x" + std::to_string(window.size.height));
  }
  // Centred in the usable area, clear of panels, rather than on the whole display.
  const int x = usable.w > 0 ? usable.x + (usable.w - window.size.width) / 2 : SDL_WINDOWPOS_CENTERED;
  const int y = usable.h > 0 ? usable.y + (usable.h - window.size.height) / 2 : SDL_WINDOWPOS_CENTERED;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window.reset(SDL_CreateWindow("Silver Lagoon", x, y, window.size.width, window.size.height, flags));
  if (!w->window) return NoDisplay("window");
  SDL_SetWindowMinimumSize(w->window.get(), kBaseWindow.width / 2, kBaseWindow.height / 2);
  if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
  w->presenter = sdl::MakePresenter(*w->window, w->renderer, draws_on_cpu);
  if (!w->presenter) return NoDisplay("renderer");
  if (Result<void> opened = w->captures.Open(); !opened) return opened.failure();
  w->ReadRefreshRate();
  SDL_StartTextInput();
  return std::make_unique<SdlHost>(std::move(w));
}

SdlHost::SdlHost(std::unique_ptr<Window> window) : window_(std::move(window)) {}
SdlHost::~SdlHost() = default;

void SdlHost::Window::TakeEvents(Pc& pc) {
  // SDL's event pump reads the connection several times over, and under X most frames bring
  // nothing but the shared image's completions. It still runs a few times a second for what
  // SDL does on its own, such as keeping the screen saver off.
  if (!presenter->EventsForWindow() && ++frames_since_pump < kFramesPerPump) return;
  frames_since_pump = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        closed = true;
        throw ProgramExit{kExitNormal};
      case SDL_KEYDOWN:
        if (const std::optional<sdl::HostKey> host_key = sdl::HostKeyOf(event.key)) {
          if (*host_key == sdl::HostKey::Quit) {  // Ctrl+C, as it would be in a terminal
            closed = true;
            throw ProgramExit{SignalStatus(SIGINT)};
          }
          HandleHostKey(*host_key, pc.vga());
        } else if (const std::optional<Key> key = sdl::PcKeyOf(event.key)) {
          pc.keyboard().Press(*key);
        }
        break;
      case SDL_TEXTINPUT:
        for (const Key& key : KeysForText(event.text.text)) pc.keyboard().Press(key);
        break;
      default: HandleDisplayEvent(event); break;
    }
  }
}

// A window change or a lost render target: the next picture goes out whole.
void SdlHost::Window::HandleDisplayEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_RENDER_DEVICE_RESET: presenter->Reset(); [[fallthrough]];
    case SDL_WINDOWEVENT: ReadRefreshRate(); [[fallthrough]];
    case SDL_RENDER_TARGETS_RESET: redraw = true; break;
    default: break;
  }
}

void SdlHost::Window::HandleHostKey(sdl::HostKey key, const vga::Vga& vga) {
  switch (key) {
    case sdl::HostKey::ToggleFullscreen: ToggleFullscreen(); break;
    case sdl::HostKey::Screenshot: {
      const std::string name = NextFreeName(screenshot_stem, ".png");
      if (SaveScreenshot(name, ShotFormat::Png, vga)) {
        reporter.Report("saved " + name);
      } else {
        reporter.Report("cannot write the screenshot " + name);
      }
      break;
    }
    case sdl::HostKey::Record: ToggleRecording(); break;
    case sdl::HostKey::Quit: break;
  }
}

// The recording's frames come from the retraces like --video's, so a slow host drops none.
void SdlHost::Window::ToggleRecording() {
  const Result<std::string> done = captures.recording() ? captures.StopRecording() : captures.StartRecording();
  if (!done) {
    reporter.Report(done.failure().reason);
  } else {
    reporter.Report((captures.recording() ? "recording " : "saved ") + *done);
  }
  SDL_SetWindowTitle(window.get(), captures.recording() ? "Silver Lagoon (recording)" : "Silver Lagoon");
}

void SdlHost::Window::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw = true;
}

// The window may have moved to another display.
void SdlHost::Window::ReadRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window.get());
  present_gate.SetRefreshRate(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
}

void SdlHost::Window::Show(const vga::Vga& vga, bool even_if_unchanged) {
  const bool whole = redraw || even_if_unchanged;
  if (!screen.Update(vga) && !whole) return;
  presenter->Present(screen, whole);
  redraw = false;
}

void SdlHost::Window::Pace(std::int64_t virtual_ns) {
  const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(pacer.Ahead(virtual_ns));
  if (ahead.count() > 0) SDL_Delay(static_cast<Uint32>(ahead.count()));
}

void SdlHost::Window::WaitForDismissal(const vga::Vga& vga) {
  // --stop-after bounds the wait too: it ends when wall time reaches that moment of the run.
  std::optional<WallClock::time_point> deadline;
  if (stop_after_ns) {
    deadline = pacer.wall_at_zero().value_or(WallClock::now()) + std::chrono::nanoseconds(*stop_after_ns);
  }
  SDL_Event event;
  for (;;) {
    if (CaughtSignal() || (deadline && WallClock::now() >= *deadline)) return;
    if (!SDL_WaitEventTimeout(&event, kDismissalPollMs)) continue;
    switch (event.type) {
      case SDL_QUIT: return;
      case SDL_KEYDOWN:
        if (const std::optional<sdl::HostKey> host_key = sdl::HostKeyOf(event.key)) {
          if (*host_key == sdl::HostKey::Quit) return;
          HandleHostKey(*host_key, vga);
        } else if (!sdl::IsModifierKey(event.key)) {
          return;
        }
        break;
      default: HandleDisplayEvent(event); break;
    }
    if (redraw) Show(vga, true);
  }
}

void SdlHost::Retrace(Pc& pc) {
  const std::int64_t now_ns = pc.clock().now_ns();
  window_->captures.Retrace(pc);
  window_->signals.EndRunIfCaught();
  window_->limit.Check(now_ns);
  // Only a retrace whose picture goes out waits for its moment, takes the keys that came
  // meanwhile and shows its picture: between two, the PC runs on without a wake-up for a
  // picture nobody would see.
  if (!window_->present_gate.Due(now_ns)) return;
  window_->Pace(now_ns);
  window_->TakeEvents(pc);
  window_->Show(pc.vga(), false);
}

void SdlHost::Finish(const Pc& pc, int status) {
  window_->captures.Finish(pc, status);
  // Only a demo that came to its end keeps its last screen up, as DOS did.
  if (!window_->closed && status == kExitNormal && !window_->reporter.failed()) {
    window_->Show(pc.vga(), true);
    window_->WaitForDismissal(pc.vga());
  }
  PrintFinalScreen(pc.vga());
}

std::unique_ptr<AudioStream> SdlHost::OpenAudio(const AudioFormat& format, AudioSource& source) {
  std::unique_ptr<AudioStream> device = sdl::AudioDevice::Open(format, source, window_->captures.MixFor(format));
  if (!device) window_->reporter.Report(std::string("no sound: the audio device cannot be opened (") + SDL_GetError() + ")");
  return device;
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/terminal_host.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/hosts/captures.hpp"
#include "platform/hosts/signals.hpp"
#include "platform/hosts/final_screen.hpp"
#include "platform/hosts/run_limit.hpp"
#include "platform/hosts/sdl/audio_device.hpp"
#include "platform/hosts/terminal/cell_screen.hpp"
#include "platform/hosts/terminal/byte_budget.hpp"
#include "platform/hosts/terminal/half_blocks.hpp"
#include "platform/hosts/terminal/image_picture.hpp"
#include "platform/hosts/terminal/picture_mode.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/hosts/terminal/terminal_keys.hpp"
#include "platform/hosts/terminal/terminal_state.hpp"
#include "platform/hosts/wall_pacer.hpp"
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

using WallClock = std::chrono::steady_clock;
using terminal::CellGrid;
using terminal::PictureMode;

// At most 35 frames a second of virtual time: every other retrace. The slack keeps a retrace
// that lands a rounding error early from being skipped.
constexpr std::int64_t kFrameIntervalNs = 1'000'000'000 / 35 - 1'000'000;
// Ctrl+C in raw mode: the status a SIGINT would have given.
constexpr int kExitInterrupted = 128 + 2;
// What sixel and kitty pictures may send: under the 100 KB a second a slow SSH link carries,
// in bursts of at most a second's worth.
constexpr std::int64_t kImageBytesPerSecond = 90'000;
constexpr std::int64_t kImageBurstBytes = 90'000;

bool SameScreen(const vga::Vga& a, const vga::Vga& b) {
  if (a.mode() != b.mode() || a.dac() != b.dac()) return false;
  return a.mode() == vga::VideoMode::Text ? a.text() == b.text() : a.pixels() == b.pixels();
}

terminal::TerminalSize QuerySize(int fd) {
  terminal::TerminalSize size;
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
    if (window.ws_xpixel > 0 && window.ws_ypixel > 0) {
      size.cell_width_px = window.ws_xpixel / window.ws_col;
      size.cell_height_px = window.ws_ypixel / window.ws_row;
    }
  }
  return size;
}

}  // namespace

struct TerminalHost::Screen {
  Screen(const HostOptions& options, Reporter& told)
      : reporter(told),
        captures(options, told),
        limit(options.stop_after_ns),
        depth(terminal::ColourDepthOf(std::getenv("COLORTERM"), std::getenv("TERM"))),
        writer(depth) {
    const PictureMode mode = terminal::DetectPictureMode();
    if (mode != PictureMode::HalfBlocks) image.emplace(mode);
  }

  void TakeInput(Pc& pc);
  void Draw(const vga::Vga& vga, std::int64_t now_ns);
  void DrawImage(const vga::Vga& vga, std::int64_t now_ns);
  [[noreturn]] void Fail(const Failure& failure);
  void Send(std::string_view bytes);
  void Pace(std::int64_t virtual_ns);

  Reporter& reporter;
  Captures captures;
  RunLimit limit;
  SignalWatch signals;  // before the terminal's own handlers, which pass the signal on to it
  terminal::TerminalState state;
  int input_fd = -1;  // -1 when standard input is not a terminal: scripted keys only
  terminal::KeyDecoder keys;
  terminal::ColourDepth depth;
  terminal::CellWriter writer;
  terminal::HalfBlocks half_blocks;
  std::optional<terminal::ImagePicture> image;  // sixel or kitty
  terminal::ByteBudget budget{kImageBytesPerSecond, kImageBurstBytes};
  bool image_waits = false;  // the terminal's picture is behind the screen
  terminal::TerminalSize size;
  std::optional<vga::Vga> shown;  // the screen last drawn
  std::string out;
  bool redraw = true;  // the terminal must be drawn whole, unchanged screen or not
  std::optional<std::int64_t> last_draw_ns;
  WallPacer pacer;
};

std::optional<Failure> TerminalHost::Unusable() {
  if (isatty(STDOUT_FILENO) != 1) {
    return Failure{"standard output is not a terminal; run with --headless to do without one"};
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") {
    return Failure{"the terminal cannot show the demo (TERM is dumb or unset); run with --headless "
                   "to do without one"};
  }
  return std::nullopt;
}

Result<std::unique_ptr<TerminalHost>> TerminalHost::Open(const HostOptions& options,
                                                          Reporter& reporter) {
  if (std::optional<Failure> unusable = Unusable()) return *unusable;
  auto screen = std::make_unique<Screen>(options, reporter);
  if (Result<void> opened = screen->captures.Open(); !opened) return opened.failure();
  if (isatty(STDIN_FILENO) == 1) screen->input_fd = STDIN_FILENO;
  if (Result<void> entered = screen->state.Enter(screen->input_fd, STDOUT_FILENO); !entered) {
    return entered.failure();
  }
  screen->size = QuerySize(STDOUT_FILENO);
  return std::make_unique<TerminalHost>(std::move(screen));
}

TerminalHost::TerminalHost(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) {}
TerminalHost::~TerminalHost() = default;

void TerminalHost::Screen::TakeInput(Pc& pc) {
  const WallClock::time_point now = WallClock::now();
  std::vector<terminal::TerminalInput> inputs;
  if (input_fd >= 0) {
    pollfd ready{input_fd, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      char bytes[256];
      const ssize_t got = read(input_fd, bytes, sizeof bytes);
      if (got <= 0) break;
      for (auto& input : keys.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), now)) {
        inputs.push_back(input);
      }
    }
  }
  for (auto& input : keys.Flush(now)) inputs.push_back(input);
  for (const terminal::TerminalInput& input : inputs) {
    if (const Key* key = std::get_if<Key>(&input)) {
      pc.keyboard().Press(*key);
    } else if (std::get<terminal::HostAction>(input) == terminal::HostAction::Quit) {
      throw ProgramExit{kExitInterrupted};
    } else {
      terminal::TerminalState::Suspend();  // back here once the user resumes
    }
  }
}

void TerminalHost::Screen::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(SystemFailure("cannot write to the terminal", errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalHost::Screen::Fail(const Failure& failure) {
  state.Restore();
  reporter.Report(failure.reason);
  throw ProgramExit{kExitPlatformFailure};
}

void TerminalHost::Screen::Draw(const vga::Vga& vga, std::int64_t now_ns) {
  // Both flags are taken, so neither lingers for the next frame.
  const bool resized = state.TakeResized();
  const bool resumed = state.TakeResumed();
  if (resized || resumed) redraw = true;
  if (!state.active()) return;
  if (!redraw && !image_waits && shown && SameScreen(*shown, vga)) return;
  out.clear();
  if (redraw) {
    size = QuerySize(STDOUT_FILENO);
    out += "\x1b[0m\x1b[2J";
    writer.Forget();
    if (image) image->Remove(out);
  }
  if (image) {
    DrawImage(vga, now_ns);
  } else {
    CellGrid cells(size.columns, size.rows, terminal::Cell{U' ', {}, {}});
    if (vga.mode() == vga::VideoMode::Text) {
      terminal::DrawTextScreen(vga, cells);
    } else {
      half_blocks.Draw(vga, terminal::GraphicsRect(size), cells);
    }
    writer.Write(cells, out);
  }
  Send(out);
  shown = vga;
  redraw = false;
}

void TerminalHost::Screen::DrawImage(const vga::Vga& vga, std::int64_t now_ns) {
  CellGrid cells(size.columns, size.rows, terminal::Cell{U' ', {}, {}});
  const bool was_graphics = shown && shown->mode() == vga::VideoMode::Graphics;
  if (vga.mode() == vga::VideoMode::Text) {
    if (was_graphics && !redraw) {
      // The text screen goes over the picture whole, so none of it lingers.
      image->Remove(out);
      out += "\x1b[0m\x1b[2J";
      writer.Forget();
    }
    image_waits = false;
    terminal::DrawTextScreen(vga, cells);
    writer.Write(cells, out);
  } else {
    // An image covers its cells; what the writer put there before is gone.
    if (!was_graphics || redraw) writer.Write(cells, out);
    Result<bool> drawn = image->Draw(vga, size, budget, now_ns, out);
    if (!drawn) Fail(drawn.failure());
    image_waits = !*drawn;
  }
  // Text never waits, but counts, so a picture after it waits the longer.
  budget.Spend(out.size());
}

void TerminalHost::Screen::Pace(std::int64_t virtual_ns) {
  if (const std::chrono::nanoseconds ahead = pacer.Ahead(virtual_ns); ahead.count() > 0)
    std::this_thread::sleep_for(ahead);
}

void TerminalHost::Retrace(Pc& pc) {
  Screen& s = *screen_;
  s.TakeInput(pc);
  s.captures.Retrace(pc);
  s.signals.EndRunIfCaught();
  const std::int64_t now_ns = pc.clock().now_ns();
  s.limit.Check(now_ns);
  if (!s.last_draw_ns || now_ns - *s.last_draw_ns >= kFrameIntervalNs) {
    s.Draw(pc.vga(), now_ns);
    s.last_draw_ns = now_ns;
  }
  s.Pace(now_ns);
}

void TerminalHost::Finish(const Pc& pc, int status) {
  screen_->captures.Finish(pc, status);
  if (screen_->image && screen_->state.active()) {
    // Some terminals keep a kitty image after the alternate screen is left.
    std::string removal;
    screen_->image->Remove(removal);
    // Best effort: the run ends either way, and the final screen below fails loudly if the
    // terminal is gone.
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, removal.data(), removal.size());
  }
  screen_->state.Restore();
  PrintFinalScreen(pc.vga());
}

std::unique_ptr<AudioStream> TerminalHost::OpenAudio(const AudioFormat& format, AudioSource& source) {
  // The audio library may have written to the terminal while it looked for a device.
  screen_->redraw = true;
  return sdl::OpenAudioDevice(format, source, screen_->captures.MixFor(format));
}

}  // namespace platform::hosts

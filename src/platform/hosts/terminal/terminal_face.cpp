// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/terminal_face.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/hosts/audio/sdl_speaker.hpp"
#include "platform/hosts/terminal/byte_budget.hpp"
#include "platform/hosts/terminal/cell_screen.hpp"
#include "platform/hosts/terminal/half_blocks.hpp"
#include "platform/hosts/terminal/image_picture.hpp"
#include "platform/hosts/terminal/picture_mode.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/hosts/terminal/terminal_keys.hpp"
#include "platform/hosts/terminal/terminal_state.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

using WallClock = std::chrono::steady_clock;
using terminal::CellGrid;
using terminal::PictureMode;

// At most 35 frames a second of virtual time: every other retrace. The slack keeps a retrace
// that lands a rounding error early from being skipped.
constexpr std::int64_t kFrameIntervalNs = 1'000'000'000 / 35 - 1'000'000;
// What sixel and kitty pictures may send: under the 100 KB a second a slow SSH link carries,
// in bursts of at most a second's worth.
constexpr std::int64_t kImageBytesPerSecond = 90'000;
constexpr std::int64_t kImageBurstBytes = 90'000;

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

// A host key's message on the terminal's last row, dark on light grey, as a status line.
void PutMessage(std::string_view text, CellGrid& cells) {
  if (text.empty() || cells.rows <= 0) return;
  const int row = cells.rows - 1;
  const terminal::Rgb8 ink{0, 0, 0}, paper{170, 170, 170};
  for (int column = 0; column < cells.columns; ++column) {
    const std::size_t at = static_cast<std::size_t>(column) - 1;
    const char32_t character = column >= 1 && at < text.size() ? static_cast<unsigned char>(text[at]) : U' ';
    cells.at(row, column) = terminal::Cell{character, ink, paper};
  }
}

}  // namespace

struct TerminalFace::Terminal {
  Terminal()
      : depth(terminal::ColourDepthOf(std::getenv("COLORTERM"), std::getenv("TERM"))), writer(depth) {
    const PictureMode mode = terminal::DetectPictureMode();
    if (mode != PictureMode::HalfBlocks) image.emplace(mode);
  }

  void Enter();
  void Draw(const vga::Vga& vga, bool changed, std::int64_t now_ns);
  void DrawImage(const vga::Vga& vga, std::int64_t now_ns, CellGrid& cells);
  [[noreturn]] void Fail(const Failure& failure);
  void Send(std::string_view bytes);

  bool entered = false;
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
  std::optional<vga::VideoMode> shown_mode;  // of the screen last drawn
  std::string out;
  std::string message;
  bool redraw = true;  // the terminal must be drawn whole, unchanged screen or not
};

std::optional<Failure> TerminalFace::Unusable() {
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

Result<std::unique_ptr<TerminalFace>> TerminalFace::Open() {
  if (std::optional<Failure> unusable = Unusable()) return *unusable;
  auto terminal = std::make_unique<Terminal>();
  if (isatty(STDIN_FILENO) == 1) terminal->input_fd = STDIN_FILENO;
  return std::make_unique<TerminalFace>(std::move(terminal));
}

TerminalFace::TerminalFace(std::unique_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}
TerminalFace::~TerminalFace() = default;

void TerminalFace::Terminal::Enter() {
  if (entered) return;
  entered = true;
  if (Result<void> done = state.Enter(input_fd, STDOUT_FILENO); !done) Fail(done.failure());
  size = QuerySize(STDOUT_FILENO);
}

std::int64_t TerminalFace::present_interval_ns() const { return kFrameIntervalNs; }

FaceInput TerminalFace::Poll() {
  Terminal& s = *terminal_;
  s.Enter();
  FaceInput input;
  const WallClock::time_point now = WallClock::now();
  std::vector<terminal::TerminalInput> inputs;
  if (s.input_fd >= 0) {
    pollfd ready{s.input_fd, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      char bytes[256];
      const ssize_t got = read(s.input_fd, bytes, sizeof bytes);
      if (got <= 0) break;
      for (auto& decoded : s.keys.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), now)) {
        inputs.push_back(decoded);
      }
    }
  }
  for (auto& decoded : s.keys.Flush(now)) inputs.push_back(decoded);
  for (const terminal::TerminalInput& decoded : inputs) {
    if (const Key* key = std::get_if<Key>(&decoded)) {
      input.keys.push_back(*key);
      input.pressed = true;
    } else if (std::get<terminal::HostAction>(decoded) == terminal::HostAction::Quit) {
      input.actions.push_back(HostAction::Interrupt);
    } else {
      terminal::TerminalState::Suspend();  // back here once the user resumes
    }
  }
  return input;
}

void TerminalFace::Wait(std::int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

void TerminalFace::WaitForInput(std::int64_t ns) {
  if (terminal_->input_fd < 0) return Wait(ns);
  pollfd ready{terminal_->input_fd, POLLIN, 0};
  poll(&ready, 1, static_cast<int>(ns / 1'000'000));
}

void TerminalFace::Terminal::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(SystemFailure("cannot write to the terminal", errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Thrown from the run's retrace: the run ends with its captures, the terminal put back first.
void TerminalFace::Terminal::Fail(const Failure& failure) {
  state.Restore();
  throw std::runtime_error(failure.reason);
}

void TerminalFace::Present(const Screen& screen, bool whole) {
  Terminal& s = *terminal_;
  s.Enter();
  if (whole) s.redraw = true;
  s.Draw(screen.vga, screen.changed, screen.now_ns);
}

void TerminalFace::Terminal::Draw(const vga::Vga& vga, bool changed, std::int64_t now_ns) {
  // Both flags are taken, so neither lingers for the next frame.
  const bool resized = state.TakeResized();
  const bool resumed = state.TakeResumed();
  if (resized || resumed) redraw = true;
  if (!state.active()) return;
  if (!redraw && !image_waits && !changed) return;
  out.clear();
  if (redraw) {
    size = QuerySize(STDOUT_FILENO);
    out += "\x1b[0m\x1b[2J";
    writer.Forget();
    if (image) image->Remove(out);
  }
  CellGrid cells(size.columns, size.rows, terminal::Cell{U' ', {}, {}});
  if (image) {
    DrawImage(vga, now_ns, cells);
  } else {
    if (vga.mode() == vga::VideoMode::Text) {
      terminal::DrawTextScreen(vga, cells);
    } else {
      half_blocks.Draw(vga, terminal::GraphicsRect(size), cells);
    }
    PutMessage(message, cells);
    writer.Write(cells, out);
  }
  Send(out);
  shown_mode = vga.mode();
  redraw = false;
}

void TerminalFace::Terminal::DrawImage(const vga::Vga& vga, std::int64_t now_ns, CellGrid& cells) {
  const bool was_graphics = shown_mode == vga::VideoMode::Graphics;
  if (vga.mode() == vga::VideoMode::Text) {
    if (was_graphics && !redraw) {
      // The text screen goes over the picture whole, so none of it lingers.
      image->Remove(out);
      out += "\x1b[0m\x1b[2J";
      writer.Forget();
    }
    image_waits = false;
    terminal::DrawTextScreen(vga, cells);
    PutMessage(message, cells);
    writer.Write(cells, out);
  } else {
    // An image covers its cells; what the writer put there before is gone.
    PutMessage(message, cells);
    if (!was_graphics || redraw) writer.Write(cells, out);
    Result<bool> drawn = image->Draw(vga, size, budget, now_ns, out);
    if (!drawn) Fail(drawn.failure());
    image_waits = !*drawn;
  }
  // Text never waits, but counts, so a picture after it waits the longer.
  budget.Spend(out.size());
}

void TerminalFace::ShowMessage(std::string_view text) {
  terminal_->message = text;
  terminal_->redraw = true;
}

Result<std::unique_ptr<Speaker>> TerminalFace::OpenSpeaker(const AudioFormat& format) {
  // The audio library may have written to the terminal while it looked for a device.
  terminal_->redraw = true;
  return audio::OpenSdlSpeaker(format);
}

void TerminalFace::Leave(const vga::Vga&) {
  Terminal& s = *terminal_;
  if (s.image && s.state.active()) {
    // Some terminals keep a kitty image after the alternate screen is left.
    std::string removal;
    s.image->Remove(removal);
    // Best effort: the run ends either way, and the final screen fails loudly if the
    // terminal is gone.
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, removal.data(), removal.size());
  }
  s.state.Restore();
}

}  // namespace platform::hosts

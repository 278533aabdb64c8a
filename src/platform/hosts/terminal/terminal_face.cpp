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
#include "platform/hosts/message_lines.hpp"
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
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0) return {};
  return terminal::TerminalSizeOf(window.ws_col, window.ws_row, window.ws_xpixel, window.ws_ypixel);
}

// The inspector's lines on the terminal's first rows, light on dark blue.
void PutInspection(std::string_view text, CellGrid& cells) {
  const std::vector<std::string> lines = MessageLines(text, static_cast<std::size_t>(std::max(cells.columns - 2, 0)));
  const terminal::Rgb8 ink{255, 255, 255}, paper{0, 0, 128};
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < cells.rows; ++i) {
    for (int column = 0; column < cells.columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(column) - 1;
      const char32_t character = column >= 1 && at < lines[i].size() ? static_cast<unsigned char>(lines[i][at]) : U' ';
      cells.at(static_cast<int>(i), column) = terminal::Cell{character, ink, paper};
    }
  }
}

// A host key's message on the terminal's last rows, dark on light grey, as a status line.
void PutMessage(std::string_view text, CellGrid& cells) {
  if (text.empty() || cells.rows <= 0 || cells.columns < 3) return;
  std::vector<std::string> lines = MessageLines(text, static_cast<std::size_t>(cells.columns - 2));
  const auto rows = static_cast<std::size_t>(cells.rows);
  if (lines.size() > rows) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(rows));
  const terminal::Rgb8 ink{0, 0, 0}, paper{170, 170, 170};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = cells.rows - static_cast<int>(lines.size() - i);
    for (int column = 0; column < cells.columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(column) - 1;
      const char32_t character = column >= 1 && at < lines[i].size() ? static_cast<unsigned char>(lines[i][at]) : U' ';
      cells.at(row, column) = terminal::Cell{character, ink, paper};
    }
  }
}

class TerminalFace final : public Face {
 public:
  explicit TerminalFace(PictureMode mode)
      : depth_(terminal::ColourDepthOf(std::getenv("COLORTERM"), std::getenv("TERM"))), writer_(depth_) {
    if (mode != PictureMode::HalfBlocks) image_.emplace(mode);
    if (isatty(STDIN_FILENO) == 1) input_fd_ = STDIN_FILENO;
  }

  // At most 35 pictures a second: a terminal over a slow link takes no more.
  std::int64_t present_interval_ns() const override { return kFrameIntervalNs; }
  void Present(const Screen& screen, bool whole) override {
    Enter();
    if (whole) redraw_ = true;
    Draw(screen.vga, screen.changed, screen.now_ns);
  }
  FaceInput Poll() override;
  void Wait(std::int64_t ns) override { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }
  void WaitForInput(std::int64_t ns) override {
    if (input_fd_ < 0) return Wait(ns);
    pollfd ready{input_fd_, POLLIN, 0};
    poll(&ready, 1, static_cast<int>(ns / 1'000'000));
  }
  void ShowMessage(std::string_view text) override {
    message_ = text;
    redraw_ = true;
  }
  void ShowInspection(const Inspection* inspection) override {
    inspection_.clear();
    if (inspection) {
      for (const std::string& line : inspection->lines) inspection_ += line + "\n";
    }
    // Its lines change at every present; the cells go out by difference, so they need a draw,
    // not a whole one. Over a picture the cells are written only with the picture drawn whole.
    if (image_) {
      redraw_ = true;
    } else {
      cells_changed_ = true;
    }
  }
  Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) override {
    // The audio library may have written to the terminal while it looked for a device.
    redraw_ = true;
    return audio::OpenSdlSpeaker(format);
  }
  // Puts the terminal back; the final screen is then printed into it.
  void Leave(const vga::Vga& vga) override;

 private:
  void Enter();
  void Draw(const vga::Vga& vga, bool changed, std::int64_t now_ns);
  void DrawImage(const vga::Vga& vga, std::int64_t now_ns, CellGrid& cells);
  [[noreturn]] void Fail(const Failure& failure);
  void Send(std::string_view bytes);

  bool entered_ = false;
  terminal::TerminalState state_;
  int input_fd_ = -1;  // -1 when standard input is not a terminal: scripted keys only
  terminal::KeyDecoder keys_;
  terminal::ColourDepth depth_;
  terminal::CellWriter writer_;
  terminal::HalfBlocks half_blocks_;
  std::optional<terminal::ImagePicture> image_;  // sixel or kitty
  terminal::ByteBudget budget_{kImageBytesPerSecond, kImageBurstBytes};
  bool image_waits_ = false;  // the terminal's picture is behind the screen
  terminal::TerminalSize size_;
  std::optional<vga::VideoMode> shown_mode_;  // of the screen last drawn
  std::string out_;
  std::string message_;
  std::string inspection_;  // its lines, for the top rows
  bool redraw_ = true;  // the terminal must be drawn whole, unchanged screen or not
  bool cells_changed_ = false;  // what goes over the screen changed: a draw is due
};

void TerminalFace::Enter() {
  if (entered_) return;
  entered_ = true;
  if (Result<void> done = state_.Enter(input_fd_, STDOUT_FILENO); !done) Fail(done.failure());
  size_ = QuerySize(STDOUT_FILENO);
}

FaceInput TerminalFace::Poll() {
  Enter();
  FaceInput input;
  const WallClock::time_point now = WallClock::now();
  std::vector<terminal::TerminalInput> inputs;
  if (input_fd_ >= 0) {
    pollfd ready{input_fd_, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      char bytes[256];
      const ssize_t got = read(input_fd_, bytes, sizeof bytes);
      if (got <= 0) break;
      for (auto& decoded : keys_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), now)) {
        inputs.push_back(decoded);
      }
    }
  }
  for (auto& decoded : keys_.Flush(now)) inputs.push_back(decoded);
  for (const terminal::TerminalInput& decoded : inputs) {
    if (const Key* key = std::get_if<Key>(&decoded)) {
      input.keys.push_back(*key);
      input.pressed = true;
    } else if (const HostAction* control = std::get_if<HostAction>(&decoded)) {
      input.actions.push_back(*control);
    } else if (std::get<terminal::HostAction>(decoded) == terminal::HostAction::Quit) {
      input.actions.push_back(HostAction::Interrupt);
    } else {
      terminal::TerminalState::Suspend();  // back here once the user resumes
    }
  }
  return input;
}

void TerminalFace::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(SystemFailure("cannot write to the terminal", errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Thrown from the run's retrace: the run ends with its captures, the terminal put back first.
void TerminalFace::Fail(const Failure& failure) {
  state_.Restore();
  throw std::runtime_error(failure.reason);
}

void TerminalFace::Draw(const vga::Vga& vga, bool changed, std::int64_t now_ns) {
  // Both flags are taken, so neither lingers for the next frame.
  const bool resized = state_.TakeResized();
  const bool resumed = state_.TakeResumed();
  if (resized || resumed) redraw_ = true;
  if (!state_.active()) return;
  if (!redraw_ && !image_waits_ && !changed && !cells_changed_) return;
  out_.clear();
  if (redraw_) {
    size_ = QuerySize(STDOUT_FILENO);
    out_ += "\x1b[0m\x1b[2J";
    writer_.Forget();
    if (image_) image_->Remove(out_);
  }
  CellGrid cells(size_.columns, size_.rows, terminal::Cell{U' ', {}, {}});
  if (image_) {
    DrawImage(vga, now_ns, cells);
  } else {
    if (vga.mode() == vga::VideoMode::Text) {
      terminal::DrawTextScreen(vga, cells);
    } else {
      half_blocks_.Draw(vga, terminal::GraphicsRect(size_), cells);
    }
    PutMessage(message_, cells);
    PutInspection(inspection_, cells);
    writer_.Write(cells, out_);
  }
  Send(out_);
  shown_mode_ = vga.mode();
  redraw_ = false;
  cells_changed_ = false;
}

void TerminalFace::DrawImage(const vga::Vga& vga, std::int64_t now_ns, CellGrid& cells) {
  const bool was_graphics = shown_mode_ == vga::VideoMode::Graphics;
  if (vga.mode() == vga::VideoMode::Text) {
    if (was_graphics && !redraw_) {
      // The text screen goes over the picture whole, so none of it lingers.
      image_->Remove(out_);
      out_ += "\x1b[0m\x1b[2J";
      writer_.Forget();
    }
    image_waits_ = false;
    terminal::DrawTextScreen(vga, cells);
    PutMessage(message_, cells);
    PutInspection(inspection_, cells);
    writer_.Write(cells, out_);
  } else {
    // An image covers its cells; what the writer put there before is gone.
    PutMessage(message_, cells);
    PutInspection(inspection_, cells);
    if (!was_graphics || redraw_) writer_.Write(cells, out_);
    Result<bool> drawn = image_->Draw(vga, size_, budget_, now_ns, out_);
    if (!drawn) Fail(drawn.failure());
    image_waits_ = !*drawn;
  }
  // Text never waits, but counts, so a picture after it waits the longer.
  budget_.Spend(out_.size());
}

void TerminalFace::Leave(const vga::Vga&) {
  if (image_ && state_.active()) {
    // Some terminals keep a kitty image after the alternate screen is left.
    std::string removal;
    image_->Remove(removal);
    // Best effort: the run ends either way, and the final screen fails loudly if the
    // terminal is gone.
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, removal.data(), removal.size());
  }
  state_.Restore();
}

}  // namespace

std::optional<Failure> TerminalUnusable() {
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

Result<std::unique_ptr<Face>> OpenTerminalFace() {
  if (std::optional<Failure> unusable = TerminalUnusable()) return *unusable;
  const Result<PictureMode> mode = terminal::DetectPictureMode();
  if (!mode) return mode.failure();
  return std::unique_ptr<Face>(std::make_unique<TerminalFace>(*mode));
}

}  // namespace platform::hosts

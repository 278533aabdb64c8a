// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/test_host.hpp"

namespace testing_support {

namespace {

// Feed searches the output for this sequence so it can copy the alternate screen before libvterm
// switches away from it.
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";

}  // namespace

// The lead byte carries the top bits and each later byte six more. U+2580 takes the three-byte
// branch: 0x2580 >> 12 is 2, giving E2, then 96 and 80.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

PtyTerminal::PtyTerminal(const std::vector<std::string>& args, int columns, int rows,
                         const std::vector<std::string>& env, CellPixels cell,
                         std::optional<ClaimedSize> claimed)
    : columns_(columns), rows_(rows) {
  // `told` goes only to the pty. libvterm and the row and column loops below keep `columns` x
  // `rows`, so a huge claim costs no memory here.
  const ClaimedSize told = claimed.value_or(ClaimedSize{columns, rows});
  winsize size{};
  size.ws_col = static_cast<unsigned short>(told.columns);
  size.ws_row = static_cast<unsigned short>(told.rows);
  size.ws_xpixel = static_cast<unsigned short>(told.columns * cell.width);
  size.ws_ypixel = static_cast<unsigned short>(told.rows * cell.height);
  // On failure `pid_` stays -1 and `vterm_` null, which the destructor checks for.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  // Read before the fork, while the program cannot yet have changed them.
  tcgetattr(slave_, &before_);
  const std::string program = std::string(SL_DATA_DIR) + "/silver-lagoon";
  std::vector<std::string> environment = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                          "PATH=/usr/bin:/bin", "SDL_AUDIODRIVER=dummy"};
  // A sanitized build's settings go on to the program.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& entry : env) {  // replacing a default of the same name
    // The name keeps its '=', so "TERM=" does not also remove "TERMINFO=...". Each entry must
    // contain one: without it the name is empty, and every string starts with that.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(entry);
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Only a session leader without a terminal can take the pty as its controlling terminal.
    // Without that, SIGWINCH and the signals of typed control keys would not reach the program.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    close(slave_);
    const rlimit no_core{0, 0};  // a crash leaves no core file in the data folder
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(SL_DATA_DIR) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only if execve failed. _exit skips the exit handlers and buffered output inherited
    // from the test process.
    _exit(127);
  }
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  // libvterm keeps pointers to `callbacks_` and to this object, so both must stay in place as long
  // as `vterm_` lives.
  callbacks_.settermprop = &PtyTerminal::OnTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // A status other than -1 means the program was already reaped, and its pid may belong to another
  // process by now.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (vterm_) vterm_free(vterm_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// libvterm calls this from inside vterm_input_write, so the two flags follow what Feed has passed
// on, not all that was read.
int PtyTerminal::OnTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto& terminal = *static_cast<PtyTerminal*>(self);
  if (prop == VTERM_PROP_ALTSCREEN) terminal.alternate_on_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) terminal.cursor_visible_ = value->boolean != 0;
  return 1;
}

void PtyTerminal::Type(std::string_view bytes) {
  // A write may take only part of the bytes; the rest is offered again until an error ends it.
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyTerminal::Resize(int columns, int rows) {
  // Output already read was laid out for the old size, so all of it, held-back bytes included, is
  // interpreted before the size changes.
  Feed(true);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
}

void PtyTerminal::Signal(int signal_number) { kill(pid_, signal_number); }

// `fed_` counts the bytes of `output_` libvterm has had. Each round passes on the text before a
// leave sequence, takes the snapshot, then passes the sequence itself; the loop repeats because
// one read may hold several.
void PtyTerminal::Feed(bool all) {
  for (;;) {
    const std::size_t leave = output_.find(kLeaveAlternate, fed_);
    std::size_t until = leave;
    if (leave == std::string::npos) {
      // Hold back what may be the start of the sequence until the rest arrives: only an end
      // that begins it, so a program waiting for a key has all it wrote shown.
      std::size_t held = std::min(kLeaveAlternate.size() - 1, output_.size() - fed_);
      while (held > 0 && output_.compare(output_.size() - held, held, kLeaveAlternate, 0, held) != 0) --held;
      until = all ? output_.size() : output_.size() - held;
      until = std::max(until, fed_);
    }
    if (until > fed_) vterm_input_write(vterm_, output_.data() + fed_, until - fed_);
    fed_ = until;
    if (leave == std::string::npos) return;
    // A leave sequence sent while the main screen is showing must not overwrite the saved picture.
    if (alternate_on_) alternate_ = Snapshot();
    vterm_input_write(vterm_, kLeaveAlternate.data(), kLeaveAlternate.size());
    fed_ += kLeaveAlternate.size();
  }
}

bool PtyTerminal::ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Feeding and testing come before the time check, so a condition that already holds succeeds
    // even with a limit of zero.
    Feed(false);
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{master_, POLLIN, 0};
    // Waits at most 100 ms at a time, so the program's end is noticed long before the limit. This
    // process keeps the slave side open, so the end does not show up as a hang-up on the master.
    if (poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 100))) <= 0) {
      // WNOHANG gives 0 while the program runs, and `status_` then stays -1, the mark for "not
      // ended".
      if (status_ == -1 && waitpid(pid_, &status_, WNOHANG) == 0) status_ = -1;
      if (status_ != -1) {
        // Nothing more is expected, so a held-back beginning is shown too before the last test.
        Feed(true);
        return done();
      }
      continue;
    }
    char bytes[65536];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got > 0) output_.append(bytes, static_cast<std::size_t>(got));
  }
}

int PtyTerminal::Wait(std::chrono::milliseconds limit) {
  // The condition looks at `status_`, which ReadUntil itself sets once the output has been quiet.
  ReadUntil([this] { return status_ != -1; }, limit);
  if (status_ != -1) {
    // What was written just before the end.
    pollfd ready{master_, POLLIN, 0};
    // 50 ms without output counts as the end of it.
    while (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) {
      char bytes[65536];
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got <= 0) break;
      output_.append(bytes, static_cast<std::size_t>(got));
    }
    Feed(true);
  }
  return status_;
}

// Row by row: the cell at (row, column) is at index row * columns_ + column, with the width at the
// time of the copy.
std::vector<ShownCell> PtyTerminal::Snapshot() const {
  std::vector<ShownCell> cells;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) cells.push_back(Cell(row, column));
  }
  return cells;
}

ShownCell PtyTerminal::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  ShownCell shown;
  // libvterm marks an empty cell with 0, shown here as a space. Combining marks after the first
  // character are left out.
  shown.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  // A colour may be a palette index or the default; its rgb fields mean something only after this
  // conversion.
  vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
  vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
  shown.fg[0] = cell.fg.rgb.red, shown.fg[1] = cell.fg.rgb.green, shown.fg[2] = cell.fg.rgb.blue;
  shown.bg[0] = cell.bg.rgb.red, shown.bg[1] = cell.bg.rgb.green, shown.bg[2] = cell.bg.rgb.blue;
  return shown;
}

std::string PtyTerminal::Row(int row) const {
  std::string text;
  // One character per column but up to four bytes each, so a byte offset in the result is not a
  // column number.
  for (int column = 0; column < columns_; ++column) text += Utf8(Cell(row, column).character);
  return text;
}

termios PtyTerminal::settings_now() const {
  termios now{};
  // Asks through this process's own slave descriptor, so it also works after the program has
  // ended.
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace testing_support

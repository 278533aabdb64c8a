// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program run on a pseudo-terminal, what it writes fed into libvterm: a real terminal's
// screen to look at, keys to type, a window to resize, and the terminal's settings to compare
// before and after.
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ShownCell {
  char32_t character = U' ';
  std::uint8_t fg[3] = {0, 0, 0};
  std::uint8_t bg[3] = {0, 0, 0};
};

// A cell's size in pixels, as a terminal with graphics tells it; 0 when it does not.
struct CellPixels {
  int width = 0, height = 0;
};

// The size a pty tells the program where it is not the screen libvterm keeps: more cells than
// a screen in memory could hold, or none at all.
struct ClaimedSize {
  int columns = 0, rows = 0;  // 0..65535 each
};

class PtyTerminal {
 public:
  // Starts the built program in the data folder with `args`; the environment gets `env`
  // ("NAME=value") on top of TERM=xterm-256color COLORTERM=truecolor without a display. The
  // pty says `claimed` where given, `columns` x `rows` (libvterm's screen) otherwise.
  PtyTerminal(const std::vector<std::string>& args, int columns, int rows,
              const std::vector<std::string>& env = {}, CellPixels cell = {},
              std::optional<ClaimedSize> claimed = std::nullopt);
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void Type(std::string_view bytes);
  void Resize(int columns, int rows);
  void Signal(int signal_number);

  // Reads what the program writes until `done()` holds (true) or `limit` passes (false).
  bool ReadUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Reads until the program ends; its wait status (-1 when it did not end within the limit).
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(60));

  // The screen now, and the alternate screen as it was just before the program left it.
  ShownCell Cell(int row, int column) const;
  const std::vector<ShownCell>& last_alternate_screen() const { return alternate_; }
  std::string Row(int row) const;  // the characters of a row, as UTF-8
  bool in_alternate_screen() const { return alternate_on_; }
  bool cursor_visible() const { return cursor_visible_; }
  const std::string& output() const { return output_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // The terminal's settings as the program found them and as they are now.
  const termios& settings_before() const { return before_; }
  termios settings_now() const;

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* self);
  void Feed(bool all);
  std::vector<ShownCell> Snapshot() const;

  int master_ = -1;
  int slave_ = -1;
  int pid_ = -1;
  int status_ = -1;
  int columns_, rows_;
  termios before_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::string output_;
  std::size_t fed_ = 0;
  std::vector<ShownCell> alternate_;
  bool alternate_on_ = false;
  bool cursor_visible_ = true;
};

// Equal in every field stty shows.
bool SameSettings(const termios& a, const termios& b);

// The one UTF-8 character of a code point.
std::string Utf8(char32_t c);

}  // namespace testing_support

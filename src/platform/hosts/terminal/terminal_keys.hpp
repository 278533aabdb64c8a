// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Bytes a terminal sends in raw mode, as PC keys: text, control keys and the escape sequences of
// arrows, the editing keys and F1-F12. A lone Esc looks like the start of a sequence, so it is
// only taken as Esc when nothing follows within a short time.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/hosts/face.hpp"
#include "platform/keyboard.hpp"

namespace platform::hosts::terminal {

// What the user asked of the program rather than of the demo.
enum class HostAction { Quit, Suspend };

// Keys, the terminal's own actions, and the run's study controls: Ctrl+A then the key the
// window takes with Ctrl (Ctrl+A Ctrl+A sends Ctrl+A on), since most chords never reach a
// program in a terminal.
using TerminalInput = std::variant<Key, HostAction, hosts::HostAction>;

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // Longer than a sequence takes to arrive over a slow link, shorter than a person notices.
  static constexpr std::chrono::milliseconds kEscTimeout{60};

  // Adds bytes read at `now` and returns what they complete.
  std::vector<TerminalInput> Feed(std::string_view bytes, Clock::time_point now);
  // A pending Esc older than the timeout at `now` becomes the Esc key.
  std::vector<TerminalInput> Flush(Clock::time_point now);

 private:
  void Decode(std::vector<TerminalInput>& out, bool at_timeout);
  void Emit(std::vector<TerminalInput>& out, TerminalInput input);

  bool prefixed_ = false;  // Ctrl+A came: the next key is a study control
  std::string pending_;
  Clock::time_point pending_since_{};
};

}  // namespace platform::hosts::terminal

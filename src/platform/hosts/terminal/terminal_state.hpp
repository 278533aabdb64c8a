// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The terminal as the host found it, and the state the demo runs it in: raw keys, the alternate
// screen, the cursor hidden. Every way out puts back exactly what was found: the guard's
// destructor, and handlers for the signals that end, stop or crash the program. Only one guard
// exists at a time; the handlers reach it through a pointer they read without locks.
#include <termios.h>

#include "platform/failure.hpp"

namespace platform::hosts::terminal {

class TerminalState {
 public:
  // Takes over `input_fd` (raw mode, when it is a terminal) and `output_fd` (alternate screen,
  // hidden cursor), and installs the signal handlers.
  Result<void> Enter(int input_fd, int output_fd);
  TerminalState() = default;
  ~TerminalState();
  TerminalState(const TerminalState&) = delete;
  TerminalState& operator=(const TerminalState&) = delete;

  // Puts the terminal back and removes the handlers; safe to call twice.
  void Restore();

  bool active() const;
  // Set by a signal since the last call: the window changed size, or the program came back
  // from a stop (the picture must be redrawn whole).
  bool TakeResized();
  bool TakeResumed();
  // Ctrl+Z: stops the program the way the terminal's own suspend key would.
  static void Suspend();
};

}  // namespace platform::hosts::terminal

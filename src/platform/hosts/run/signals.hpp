// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SIGINT, SIGTERM and SIGHUP while a host runs: the handler only notes the signal, the host
// ends the run at its next retrace (ProgramExit 128 + the signal), so captures are closed and
// the terminal restored on the way out as at any other end.
#include <optional>

namespace platform::hosts {

inline constexpr int kExitSignalBase = 128;

// Catches the three while it lives; the earlier handlers come back when it goes.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Throws ProgramExit{128 + signal} once one has come.
  void EndRunIfCaught() const;
};

// The first of the three caught since the program started, if any.
std::optional<int> CaughtSignal();
// The status a program ends with after `signal`.
constexpr int SignalStatus(int signal) { return kExitSignalBase + signal; }
// Ctrl+C typed where it is a key (the window, a terminal in raw mode): SIGINT's status.
inline constexpr int kExitInterrupted = SignalStatus(2);

}  // namespace platform::hosts

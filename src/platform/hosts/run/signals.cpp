// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/signals.hpp"

#include <signal.h>

#include <array>
#include <csignal>

#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

// A signal passes from the handler to the run through one flag, which EndRunIfCaught polls outside
// the handler, where throwing is allowed.
constexpr std::array<int, 3> kWatched = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t caught = 0;
// Filled by the constructor in the order of kWatched, so the destructor restores each handler by
// the same index.
std::array<struct sigaction, kWatched.size()> earlier{};

extern "C" void NoteSignal(int signal) {
  // The first signal wins and is never cleared: SIGINT followed by SIGTERM still ends with 130.
  if (caught == 0) caught = signal;
}

}  // namespace

SignalWatch::SignalWatch() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kWatched.size(); ++i) sigaction(kWatched[i], &action, &earlier[i]);
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < kWatched.size(); ++i) sigaction(kWatched[i], &earlier[i], nullptr);
}

void SignalWatch::EndRunIfCaught() const {
  if (const std::optional<int> signal = CaughtSignal()) throw ProgramExit{SignalStatus(*signal)};
}

std::optional<int> CaughtSignal() {
  if (caught == 0) return std::nullopt;
  return static_cast<int>(caught);
}

}  // namespace platform::hosts

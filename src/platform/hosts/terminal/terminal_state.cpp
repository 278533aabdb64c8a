// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/terminal_state.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform::hosts::terminal {

namespace {

constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Signals that end the program (it dies of them after the terminal is back) and that crash it.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                       SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handlers need, in plain storage they may read from a signal.
struct Saved {
  int input_fd = -1;
  int output_fd = -1;
  bool have_termios = false;
  termios original{};
  termios raw{};
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  std::array<struct sigaction, kEndingSignals.size()> previous{};
  struct sigaction previous_tstp {};
  struct sigaction previous_winch {};
  struct sigaction previous_cont {};
};
Saved saved;

void WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Only async-signal-safe calls: write and tcsetattr.
void PutBack() {
  WriteAll(saved.output_fd, kLeaveSequence, sizeof kLeaveSequence - 1);
  if (saved.have_termios) tcsetattr(saved.input_fd, TCSADRAIN, &saved.original);
}

void TakeOver() {
  if (saved.have_termios) tcsetattr(saved.input_fd, TCSADRAIN, &saved.raw);
  WriteAll(saved.output_fd, kEnterSequence, sizeof kEnterSequence - 1);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (saved.active) {
    saved.active = 0;
    PutBack();
  }
  // A handler that was there before us (the program's own) decides what happens next;
  // otherwise the program dies of the signal as it would have without us.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] != signal_number) continue;
    const struct sigaction& before = saved.previous[i];
    sigaction(signal_number, &before, nullptr);
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(signal_number);
      errno = saved_errno;
      return;
    }
  }
  raise(signal_number);
  errno = saved_errno;
}

void OnStop(int /*signal_number*/) {
  const int saved_errno = errno;
  const bool was_active = saved.active;
  if (was_active) PutBack();
  struct sigaction ours {};
  sigaction(SIGTSTP, &saved.previous_tstp, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  if (was_active) TakeOver();
  saved.resumed = 1;
  errno = saved_errno;
}

void OnResize(int /*signal_number*/) { saved.resized = 1; }
void OnContinue(int /*signal_number*/) { saved.resumed = 1; }

void Install(int signal_number, void (*handler)(int), struct sigaction* previous, int flags) {
  // A signal the program ignores does not end it: it stays ignored.
  sigaction(signal_number, nullptr, previous);
  if (previous->sa_handler == SIG_IGN && !(previous->sa_flags & SA_SIGINFO)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

Result<void> TerminalState::Enter(int input_fd, int output_fd) {
  saved.input_fd = input_fd;
  saved.output_fd = output_fd;
  saved.have_termios = isatty(input_fd) == 1 && tcgetattr(input_fd, &saved.original) == 0;
  if (saved.have_termios) {
    saved.raw = saved.original;
    // Raw keys: no echo, no line editing, no signals from Ctrl+C/Ctrl+Z (we read them), no CR
    // translation; output processing stays so "\n" still means what it did.
    saved.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    saved.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    saved.raw.c_cflag |= CS8;
    saved.raw.c_cc[VMIN] = 0;
    saved.raw.c_cc[VTIME] = 0;
  }
  saved.resized = 0;
  saved.resumed = 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    Install(kEndingSignals[i], &OnEndingSignal, &saved.previous[i], SA_NODEFER);
  }
  Install(SIGTSTP, &OnStop, &saved.previous_tstp, SA_RESTART);
  Install(SIGWINCH, &OnResize, &saved.previous_winch, SA_RESTART);
  Install(SIGCONT, &OnContinue, &saved.previous_cont, SA_RESTART);
  if (saved.have_termios && tcsetattr(input_fd, TCSADRAIN, &saved.raw) != 0) {
    const int error = errno;
    saved.active = 1;
    Restore();
    return SystemFailure("cannot put the terminal in raw mode", error);
  }
  saved.active = 1;
  WriteAll(output_fd, kEnterSequence, sizeof kEnterSequence - 1);
  return {};
}

TerminalState::~TerminalState() { Restore(); }

void TerminalState::Restore() {
  if (!saved.active) return;
  saved.active = 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &saved.previous[i], nullptr);
  }
  sigaction(SIGTSTP, &saved.previous_tstp, nullptr);
  sigaction(SIGWINCH, &saved.previous_winch, nullptr);
  sigaction(SIGCONT, &saved.previous_cont, nullptr);
  PutBack();
}

bool TerminalState::active() const { return saved.active != 0; }

bool TerminalState::TakeResized() {
  const bool resized = saved.resized != 0;
  saved.resized = 0;
  return resized;
}

bool TerminalState::TakeResumed() {
  const bool resumed = saved.resumed != 0;
  saved.resumed = 0;
  return resumed;
}

void TerminalState::Suspend() { raise(SIGTSTP); }

}  // namespace platform::hosts::terminal

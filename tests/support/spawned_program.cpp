// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/spawned_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child process with posix_spawn and collects its exit status. A pid_ above 0 stands for
// a child not yet reaped; whichever call reaps it sets pid_ to -1 and keeps the result in status_,
// so later calls answer from there and never touch a pid the system may have given to another
// process. Kill ends in Wait, and the destructor calls Kill, so a child still running is reaped
// too.
extern char** environ;

namespace testing_support {

namespace {

int StatusOf(int wait_status) {
  // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& args, const SpawnOptions& options) {
  if (args.empty()) return;
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the posix_spawn call.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string errors = options.standard_error.empty() ? "/dev/null" : options.standard_error.string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.working_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_folder.c_str());
  }
  // posix_spawn returns its error rather than setting errno, and may leave pid_ unspecified on
  // failure, hence the reset.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

std::optional<int> SpawnedProgram::Ended() {
  if (pid_ <= 0) return status_;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  pid_ = -1;
  status_ = StatusOf(status);
  return status_;
}

std::optional<int> SpawnedProgram::EndedWithin(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return status_;
  // A pidfd turns readable when its process ends, which lets poll wait for that with a timeout.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) return Ended();
  pollfd ended{pidfd, POLLIN, 0};
  poll(&ended, 1, static_cast<int>(timeout.count()));
  close(pidfd);
  return Ended();
}

int SpawnedProgram::Wait() {
  int status = 0;
  // The pid_ check matters: waitpid with -1 would reap any child of the test process.
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
    pid_ = -1;
    status_ = StatusOf(status);
  }
  return status_.value_or(-1);
}

void SpawnedProgram::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

}  // namespace testing_support

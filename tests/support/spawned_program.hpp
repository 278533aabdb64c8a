// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A program started as a process of its own, for the tests that kill it mid-run: killed and
// waited for when it goes out of scope.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct SpawnOptions {
  std::filesystem::path standard_error;  // a file it is written to; empty: nowhere
  std::filesystem::path working_folder;  // empty: the test's own
};

class SpawnedProgram {
 public:
  // Starts args[0] (a path) with `args`; its standard output goes nowhere.
  explicit SpawnedProgram(const std::vector<std::string>& args, const SpawnOptions& options = {});
  ~SpawnedProgram() { Kill(); }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool started() const { return pid_ > 0 || status_.has_value(); }
  // Its exit status (128 + the signal that ended it), or nullopt while it runs.
  std::optional<int> Ended();
  // Its exit status once it ends within `timeout`, or nullopt while it still runs; waits on the
  // process itself (a pidfd), not by polling.
  std::optional<int> EndedWithin(std::chrono::milliseconds timeout);
  // Waits for it to end: its exit status, -1 when it never started.
  int Wait();
  // SIGKILL, then waits.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace testing_support

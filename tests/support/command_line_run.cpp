// SPDX-License-Identifier: GPL-2.0-or-later
#include "command_line_run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <variant>

#include "app/command_line.hpp"
#include "app/program.hpp"

namespace app_testing {

namespace {

// Standard output aimed at a file for as long as it lives.
class RedirectedStdout {
 public:
  explicit RedirectedStdout(const std::filesystem::path& file) {
    // Text still in stdio's buffer belongs to the old output; unflushed, it would end up in the
    // file.
    std::fflush(stdout);
    // Keeps the real standard output open under another number for the destructor to restore.
    saved_ = dup(STDOUT_FILENO);
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    close(out);
  }
  ~RedirectedStdout() {
    // Pushes the last buffered text into the file before descriptor 1 changes back.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  RedirectedStdout(const RedirectedStdout&) = delete;
  RedirectedStdout& operator=(const RedirectedStdout&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args,
                   const std::optional<std::filesystem::path>& stdout_file) {
  const app::ParseResult parsed = app::ParseCommandLine(args);
  const auto* options = std::get_if<app::Options>(&parsed);
  if (options == nullptr) {
    ADD_FAILURE() << "the command line was refused";
    return -1;
  }
  app::Options run = *options;
  // Replaces whatever folder the arguments led to with the built one.
  run.data_folder = SL_DATA_DIR;
  if (!stdout_file) return app::RunProgram(run);
  // Lives until RunProgram has returned, so the file is complete when the caller reads it.
  const RedirectedStdout redirected(*stdout_file);
  return app::RunProgram(run);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace app_testing

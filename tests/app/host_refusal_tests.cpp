// SPDX-License-Identifier: GPL-2.0-or-later
// The program refuses an option its host does not take, before the host opens: as a bad
// command line, with a line naming the host that takes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/program.hpp"
#include "platform/program_exit.hpp"
#include "support/command_line_run.hpp"

namespace {

int RunParsed(const std::vector<std::string>& args) { return app_testing::RunCommandLine(args); }

// Asked for by name, the headless run and the terminal are refused before they open: the
// terminal even where there is none (standard output here is no terminal).
TEST(HostRefusal, OptionsForAnotherHostAreABadCommandLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunParsed({"--headless", "--keys", "3 0", "--fullscreen"}), platform::kExitBadCommandLine);
  EXPECT_EQ(RunParsed({"--terminal", "--record-format", "mp4"}), platform::kExitBadCommandLine);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "silver-lagoon: --fullscreen is taken only by the window, not by the headless run (try --help)\n"
            "silver-lagoon: --record-format is taken only by the window, not by the terminal (try --help)\n");
  // What every host takes runs (into the scene, where nothing is printed at the end).
  EXPECT_EQ(RunParsed({"--headless", "--keys", "3 0", "--stop-after", "5", "--data-dir", SL_DATA_DIR}),
            platform::kExitStopAfter);
}

// The built program on a pseudo-terminal with no display: the window cannot open, so the
// terminal is chosen, and a window option is refused saying why the terminal was chosen.
TEST(HostRefusal, TerminalChosenForWantOfADisplaySaysSo) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
    setenv("TERM", "xterm-256color", 1);
    if (chdir(SL_DATA_DIR) == 0) {
      const std::string program = std::string(SL_DATA_DIR) + "/silver-lagoon";
      execl(program.c_str(), program.c_str(), "--scale", "2", "--keys", "3 0", "--stop-after", "1", nullptr);
    }
    _exit(127);
  }
  // Everything the program writes, until it closes the terminal (bounded, in case it never does).
  std::string output;
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 30'000) <= 0) break;
    char bytes[4096];
    const ssize_t got = read(terminal, bytes, sizeof bytes);
    if (got <= 0 || output.size() > 1'000'000) break;
    output.append(bytes, static_cast<std::size_t>(got));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(terminal);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), platform::kExitBadCommandLine) << output;
  EXPECT_NE(output.find("silver-lagoon: --scale is taken only by the window, not by the terminal, which was "
                        "chosen because no display opened and standard output is a terminal (try --help)"),
            std::string::npos)
      << output;
}

}  // namespace

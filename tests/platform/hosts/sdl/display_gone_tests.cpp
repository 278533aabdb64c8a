// SPDX-License-Identifier: GPL-2.0-or-later
// The window closed after its X server went away unheard: a signal can end the run at the
// moment the server goes, before any request of the window's has met the closed connection.
// Closing the window waits for the server's answers; it must see that the server has gone and
// let the window go, not wait for ever. Runs under an Xvfb of its own (scripts/with-xvfb.sh),
// which it ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "platform/hosts/sdl/window_face.hpp"
#include "support/test_host.hpp"

namespace {

// Ends the process `pid` (not a child of this one) and waits until it has gone.
bool EndAndWait(pid_t pid) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0 || kill(pid, SIGTERM) != 0) return false;
  pollfd gone{fd, POLLIN, 0};
  const bool ended = poll(&gone, 1, 30'000) == 1;
  close(fd);
  return ended;
}

TEST(WindowOnADisplayGone, ClosesAtOnceWhenNothingHadHeardTheServerGo) {
  const char* server = std::getenv("SL_X_SERVER_PID");
  if (!std::getenv("SL_TEST_X_SERVER") || !server) GTEST_SKIP() << "runs under an Xvfb of its own, which it ends";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing_support::RecordingReporter reporter;
  platform::Result<std::unique_ptr<platform::hosts::Face>> face = platform::hosts::OpenWindowFace({}, reporter);
  ASSERT_TRUE(face) << face.failure().reason;
  ASSERT_TRUE(EndAndWait(static_cast<pid_t>(std::atoi(server))));

  // Closed on a thread of its own, so that a close that never ends fails the test at once.
  std::promise<void> closed;
  std::future<void> done = closed.get_future();
  std::thread closer([&face, &closed] {
    (*face).reset();
    closed.set_value();
  });
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "closing the window still waits for a server that has gone";
    std::_Exit(1);
  }
  closer.join();
}

}  // namespace

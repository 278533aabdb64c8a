// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace platform {

// Opens /dev/null on whichever of descriptors 0 to 2 are closed, so that a file opened later
// cannot land on one of those numbers and receive the program's output. With SIGPIPE ignored,
// writing to a closed pipe no longer ends the process; WriteStandardOutput returns it as a
// failure.
ClosedDescriptors FillStandardDescriptors() {
  ::signal(SIGPIPE, SIG_IGN);
  ClosedDescriptors closed;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    (fd == 0 ? closed.input : fd == 1 ? closed.output : closed.error) = true;
    // open() takes the lowest free number, which is `fd` itself: those below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

bool NamesStandardOutput(std::string_view name) {
  return name == "-" || name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1";
}

Result<void> WriteStandardOutput(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    // Saved first, since later calls may change errno; the flush above brings out errors that
    // buffering would delay.
    const int error = errno;
    std::clearerr(stdout);
    return SystemFailure("cannot write to standard output", error);
  }
  return {};
}

}  // namespace platform

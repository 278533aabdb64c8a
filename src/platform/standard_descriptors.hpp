// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Descriptors 0, 1 and 2 belong to standard input, output and error. When the program is
// started with one of them closed, the next file it opened would take that number, and a
// message meant for standard error would be written into it (the tune, the X connection).
#include <string_view>

#include "platform/failure.hpp"

namespace platform {

struct ClosedDescriptors {
  bool input = false, output = false, error = false;
};

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, and says which were. A
// write to a pipe whose reader has gone fails with EPIPE, reported like any other failure,
// instead of ending the program by SIGPIPE. Run it first thing.
ClosedDescriptors FillStandardDescriptors();

// Whether `name` names standard output: "-" as most tools take it, or one of the system's names.
bool NamesStandardOutput(std::string_view name);

// Writes `text` to standard output whole and flushes it: a full disk, a closed pipe or a
// closed standard output is a failure with the system's reason.
Result<void> WriteStandardOutput(std::string_view text);

}  // namespace platform

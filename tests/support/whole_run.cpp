// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/whole_run.hpp"

#include "flow/driver.hpp"
#include "platform/program_exit.hpp"

namespace testing_support {

// Runs the demo to its end, turning a ProgramExit thrown on the way into a plain return value.
int WholeRun::Run() {
  try {
    return flow::RunDemo(pc, kit);
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace testing_support

#pragma once
// The program: the chosen host, the PC on it, the kit, the demo, the exit status.
#include "command_line.hpp"

namespace app {

int RunProgram(const Options& options);

}  // namespace app

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program: the chosen host, the PC on it, the kit, the demo, the exit status.
#include <string>

#include "app/command_line.hpp"

namespace app {

// The program's name, as it introduces its messages and names its screenshots.
inline constexpr const char* kProgramName = "silver-lagoon";

// One line on standard error, introduced by the program's name.
void PrintFailure(const std::string& line);

int RunProgram(const Options& options);

}  // namespace app

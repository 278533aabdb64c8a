// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program: the chosen host, the PC on it, the kit, the demo, the exit status.
#include <filesystem>
#include <string>

#include "app/command_line.hpp"
#include "platform/hosts/run/run.hpp"

namespace app {

// The program's name, as it introduces its messages and names its screenshots.
inline constexpr const char* kProgramName = "silver-lagoon";

// One line on standard error, introduced by the program's name.
void PrintFailure(const std::string& line);

int RunProgram(const Options& options);

// The demo on `run`, from power-on and again after each seek back, to its end; the status the
// program ends with.
int PlayDemo(platform::hosts::Run& run, const std::filesystem::path& data_folder, double time_of_day_s);

}  // namespace app

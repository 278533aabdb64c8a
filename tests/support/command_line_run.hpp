// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program run as its command line starts it, on the built data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app_testing {

// Parses `args` as main does and runs the program; -1, with a test failure, when the parser
// refuses them. Standard output goes to `stdout_file` when one is given.
int RunCommandLine(const std::vector<std::string>& args,
                   const std::optional<std::filesystem::path>& stdout_file = std::nullopt);

std::string ReadFile(const std::filesystem::path& path);

}  // namespace app_testing

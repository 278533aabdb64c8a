// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A face's message as the lines it is drawn in: its own lines, each cut at blanks to fit.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::hosts {

std::vector<std::string> MessageLines(std::string_view text, std::size_t columns);

}  // namespace platform::hosts

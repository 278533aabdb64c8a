// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files a run is asked to write, checked before anything is written: none may be one of
// the demo's own files (the card drivers, the tune) or another output.
#include <optional>
#include <string>

#include "app/command_line.hpp"

namespace app {

// Why the outputs of `options` cannot be written as asked; nullopt when they can.
std::optional<std::string> OutputClash(const Options& options);

}  // namespace app

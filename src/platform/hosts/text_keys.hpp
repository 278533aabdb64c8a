// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Typed text (UTF-8, as a window system delivers it) as PC keys: each character that code
// page 437 has becomes its code; characters it lacks and control characters are dropped.
#include <string_view>
#include <vector>

#include "platform/keyboard.hpp"

namespace platform::hosts {

std::vector<Key> KeysForText(std::string_view utf8);

}  // namespace platform::hosts

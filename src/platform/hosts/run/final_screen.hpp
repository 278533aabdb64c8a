// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every host leaves behind at exit: the final text screen on standard output, the way it
// stayed on the DOS console.
#include "platform/vga/vga.hpp"

namespace platform::hosts {

// Coloured on a terminal, plain UTF-8 otherwise. Nothing in graphics mode, whose text memory is
// not on show.
void PrintFinalScreen(const vga::Vga& vga);

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The terminal: the PC's screen as text cells in colour, graphics as half blocks or sixel or
// kitty pictures, raw keys, the default audio device when one opens. The terminal is put back
// as it was on every way out.
#include <memory>
#include <optional>

#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"

namespace platform::hosts {

// Why this process cannot run in its terminal (standard output is none, or TERM=dumb);
// nullopt when it can.
std::optional<Failure> TerminalUnusable();
// The terminal, or why not as TerminalUnusable() says. The terminal is taken over at the first
// present, after the run has set up its signal handling, which the terminal's own handlers pass
// signals on to.
Result<std::unique_ptr<Face>> OpenTerminalFace();

}  // namespace platform::hosts

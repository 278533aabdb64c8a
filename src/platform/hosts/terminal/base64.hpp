// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Standard base64 with padding (RFC 4648), as kitty's graphics commands carry their data.
// Written here rather than taken from GLib, which the terminal would then load for this alone.
#include <cstdint>
#include <span>
#include <string>

namespace platform::hosts::terminal {

std::string Base64(std::span<const std::uint8_t> bytes);

}  // namespace platform::hosts::terminal

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SDL keyboard events as PC keys, and the host's own keys, which never reach the demo.
#include <optional>

#include "platform/hosts/sdl/sdl_handles.hpp"
#include "platform/keyboard.hpp"

namespace platform::hosts::sdl {

enum class HostKey { ToggleFullscreen, Screenshot, Quit };

// Alt+Enter, Ctrl+F5, Ctrl+C.
std::optional<HostKey> HostKeyOf(const SDL_KeyboardEvent& event);
// Esc, Enter, Backspace, Tab and the extended keys; printable characters come as text input.
std::optional<Key> PcKeyOf(const SDL_KeyboardEvent& event);
// Shift, Ctrl, Alt and the like, pressed on their own.
bool IsModifierKey(const SDL_KeyboardEvent& event);

}  // namespace platform::hosts::sdl

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SDL keyboard events as PC keys, and the host's own keys, which never reach the demo.
#include <optional>

#include "platform/hosts/face.hpp"
#include "platform/hosts/sdl/sdl_handles.hpp"
#include "platform/keyboard.hpp"

namespace platform::hosts::sdl {

// Alt+Enter, Ctrl+F5, Ctrl+F7, Ctrl+C, and the study controls: Ctrl and a key, as video
// players lay them out (Ctrl+N, Ctrl+T and Ctrl+W are left alone).
std::optional<HostAction> HostKeyOf(const SDL_KeyboardEvent& event);
// Esc, Enter, Backspace, Tab and the extended keys; printable characters come as text input.
std::optional<Key> PcKeyOf(const SDL_KeyboardEvent& event);
// Shift, Ctrl, Alt and the like, pressed on their own.
bool IsModifierKey(const SDL_KeyboardEvent& event);

}  // namespace platform::hosts::sdl

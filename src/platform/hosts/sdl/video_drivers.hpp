// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which of SDL's video drivers to try. No SDL in this header.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::hosts::sdl {

// Looks up an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

// SDL's drivers, in SDL's order, without Wayland, as an SDL_VIDEODRIVER list, when Wayland cannot
// be reached: no WAYLAND_SOCKET, and neither WAYLAND_DISPLAY as a path nor XDG_RUNTIME_DIR as
// one to find it in. libwayland would only print a line of its own about XDG_RUNTIME_DIR there
// (on a console, over SSH) before the program goes on to the terminal. nullopt when the user
// chose the drivers (SDL_VIDEODRIVER) or Wayland may be there.
std::optional<std::string> DriversWithoutUnreachableWayland(std::span<const std::string> drivers,
                                                            const EnvironmentLookup& environment);

// Sets that list as SDL's hint, before SDL's video starts.
void LeaveOutUnreachableWayland();

}  // namespace platform::hosts::sdl

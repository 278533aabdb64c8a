// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/video_drivers.hpp"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace platform::hosts::sdl {

namespace {

// Builds a driver list without Wayland when the environment shows no way to reach it, and hands
// that list to SDL as a hint. The decision takes its drivers and environment as arguments;
// LeaveOutUnreachableWayland supplies the real ones and must run before SDL's video starts.
bool IsPath(const std::optional<std::string>& value) { return value && value->starts_with('/'); }

}  // namespace

std::optional<std::string> DriversWithoutUnreachableWayland(std::span<const std::string> drivers,
                                                            const EnvironmentLookup& environment) {
  if (environment("SDL_VIDEODRIVER")) return std::nullopt;
  if (environment("WAYLAND_SOCKET") || IsPath(environment("WAYLAND_DISPLAY")) ||
      IsPath(environment("XDG_RUNTIME_DIR"))) {
    return std::nullopt;
  }
  std::string list;
  bool left_out = false;
  for (const std::string& driver : drivers) {
    if (driver == "wayland") {
      left_out = true;
      continue;
    }
    if (!list.empty()) list += ',';
    list += driver;
  }
  // With x11, wayland and kmsdrm the list is "x11,kmsdrm". If Wayland was not there, or was the
  // only driver, SDL's own choice stands.
  if (!left_out || list.empty()) return std::nullopt;
  return list;
}

void LeaveOutUnreachableWayland() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
  const auto environment = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // Checked first, as a std::string cannot be made from a null pointer.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  if (const std::optional<std::string> list = DriversWithoutUnreachableWayland(drivers, environment)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, list->c_str());
  }
}

}  // namespace platform::hosts::sdl

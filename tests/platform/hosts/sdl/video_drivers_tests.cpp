// SPDX-License-Identifier: GPL-2.0-or-later
// Wayland is left out of SDL's drivers only where it cannot be reached, and never against the
// user's own choice.
#include "platform/hosts/sdl/video_drivers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::hosts::sdl::DriversWithoutUnreachableWayland;

TEST(VideoDrivers, WaylandLeftOutOnlyWhereItCannotBeReached) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    // The driver list to use instead, separated by commas, or nullopt when the drivers are to stay
    // as they are.
    std::optional<std::string> expected;
  };
  // The drivers passed in below, in the same order, with only wayland taken out.
  const std::string others = "x11,kmsdrm,offscreen,dummy";
  for (const Case& c : {
           Case{"no runtime folder", {}, others},
           Case{"a runtime folder that is no path", {{"XDG_RUNTIME_DIR", "run/user"}}, others},
           Case{"an empty runtime folder", {{"XDG_RUNTIME_DIR", ""}}, others},
           Case{"a compositor's name with no folder to find it in", {{"WAYLAND_DISPLAY", "wayland-0"}}, others},
           Case{"a runtime folder", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, std::nullopt},
           Case{"a compositor's socket as a path", {{"WAYLAND_DISPLAY", "/run/user/1000/wayland-0"}}, std::nullopt},
           Case{"a socket handed over", {{"WAYLAND_SOCKET", "5"}}, std::nullopt},
           Case{"the user's drivers", {{"SDL_VIDEODRIVER", "wayland"}}, std::nullopt},
       }) {
    // Stands in for the process environment, so the result does not depend on the machine. A
    // variable that is not set gives nullopt while one set to nothing gives an empty string; the
    // cases expect the same answer for both in the runtime folder.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      const auto found = c.environment.find(std::string(name));
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    const std::vector<std::string> drivers{"x11", "wayland", "kmsdrm", "offscreen", "dummy"};
    EXPECT_EQ(DriversWithoutUnreachableWayland(drivers, lookup), c.expected) << c.name;
  }
}

// Two reasons to answer nullopt although Wayland cannot be reached: the first list does not
// contain it, and taking it out of the second would leave no driver at all.
TEST(VideoDrivers, NothingToLeaveOutChangesNothing) {
  const auto nothing_set = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  const std::vector<std::string> without_wayland{"x11", "dummy"};
  EXPECT_EQ(DriversWithoutUnreachableWayland(without_wayland, nothing_set), std::nullopt);
  const std::vector<std::string> only_wayland{"wayland"};
  EXPECT_EQ(DriversWithoutUnreachableWayland(only_wayland, nothing_set), std::nullopt);
}

}  // namespace

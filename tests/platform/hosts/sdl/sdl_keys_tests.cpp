// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own keys, which never reach the demo.
#include "platform/hosts/sdl/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/case_name.hpp"

namespace {

using platform::hosts::sdl::HostKey;

struct KeyCase {
  const char* what;
  SDL_Keycode key;
  Uint16 mods;
  std::optional<HostKey> host_key;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class HostKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostKeys, AreTheCombinationsTheWindowTakes) {
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.keysym.sym = GetParam().key;
  event.keysym.mod = GetParam().mods;
  EXPECT_EQ(platform::hosts::sdl::HostKeyOf(event), GetParam().host_key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HostKeys,
    ::testing::Values(KeyCase{"ctrl f7 records", SDLK_F7, KMOD_LCTRL, HostKey::Record},
                      KeyCase{"right ctrl f7 records", SDLK_F7, KMOD_RCTRL, HostKey::Record},
                      KeyCase{"f7 alone is the demos", SDLK_F7, KMOD_NONE, std::nullopt},
                      KeyCase{"ctrl f5 shoots", SDLK_F5, KMOD_LCTRL, HostKey::Screenshot},
                      KeyCase{"alt enter toggles", SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen},
                      KeyCase{"ctrl c quits", SDLK_c, KMOD_LCTRL, HostKey::Quit}),
    testing_support::NamedByWhat{});

}  // namespace

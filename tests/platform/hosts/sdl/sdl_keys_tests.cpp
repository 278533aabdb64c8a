// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own keys, which never reach the demo.
#include "platform/hosts/sdl/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/case_name.hpp"

namespace {

using platform::hosts::HostAction;

// Checks which key presses the window keeps for itself. Each row gives a key with its modifiers
// and the action HostKeyOf must return, where nullopt means the window does not take the press.
// The one test body builds an SDL key event from the row and compares the answer, so a new
// combination needs only a new row.
struct KeyCase {
  const char* what;
  SDL_Keycode key;
  Uint16 mods;
  std::optional<HostAction> host_key;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of KeyCase; failures
// then show the row's words.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class HostKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostKeys, AreTheCombinationsTheWindowTakes) {
  // Zeroed first, so the fields not set below hold no stray values.
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.keysym.sym = GetParam().key;
  event.keysym.mod = GetParam().mods;
  EXPECT_EQ(platform::hosts::sdl::HostKeyOf(event), GetParam().host_key);
}

// F7, Space and Left also appear without Ctrl, to show that the modifier decides, and both Ctrl
// keys are tried. Pause needs no modifier.
INSTANTIATE_TEST_SUITE_P(
    Keys, HostKeys,
    ::testing::Values(KeyCase{"ctrl f7 records", SDLK_F7, KMOD_LCTRL, HostAction::Record},
                      KeyCase{"right ctrl f7 records", SDLK_F7, KMOD_RCTRL, HostAction::Record},
                      KeyCase{"f7 alone is the demos", SDLK_F7, KMOD_NONE, std::nullopt},
                      KeyCase{"ctrl f5 shoots", SDLK_F5, KMOD_LCTRL, HostAction::Screenshot},
                      KeyCase{"alt enter toggles", SDLK_RETURN, KMOD_LALT, HostAction::Fullscreen},
                      KeyCase{"ctrl c quits", SDLK_c, KMOD_LCTRL, HostAction::Interrupt},
                      KeyCase{"ctrl space pauses", SDLK_SPACE, KMOD_LCTRL, HostAction::Pause},
                      KeyCase{"pause pauses", SDLK_PAUSE, KMOD_NONE, HostAction::Pause},
                      KeyCase{"space alone is the demos", SDLK_SPACE, KMOD_NONE, std::nullopt},
                      KeyCase{"ctrl left seeks back", SDLK_LEFT, KMOD_RCTRL, HostAction::Back10},
                      KeyCase{"left alone is the demos", SDLK_LEFT, KMOD_NONE, std::nullopt},
                      KeyCase{"ctrl q is no host key", SDLK_q, KMOD_LCTRL, std::nullopt},
                      KeyCase{"ctrl w stays the systems", SDLK_w, KMOD_LCTRL, std::nullopt}),
    testing_support::NamedByWhat{});

}  // namespace

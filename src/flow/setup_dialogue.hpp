// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The set-up questions on the text screen: CPU class, sound card and the card's settings.
#include <array>
#include <string_view>

#include "display/display.hpp"
#include "flow/demo_state.hpp"

namespace flow {

// The card driver files of the six cards, in the order the dialogue lists the cards.
inline constexpr std::array<std::string_view, 6> kSoundDriverFiles = {
    "GUS.MSE", "SB1X.MSE", "SB2X.MSE", "SBPRO.MSE", "SB16.MSE", "PAS.MSE"};

void RunSetupDialogue(display::Display& screen, DemoState& state);

}  // namespace flow

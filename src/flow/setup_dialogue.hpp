#pragma once
// The set-up questions on the text screen: CPU class, sound card and the card's settings.
#include "display/display.hpp"
#include "flow/demo_state.hpp"

namespace flow {

void RunSetupDialogue(display::Display& screen, DemoState& state);

}  // namespace flow

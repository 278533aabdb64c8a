// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The demo from the first question to the closing box.
#include "display/display.hpp"
#include "flow/demo_state.hpp"
#include "platform/pc.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace flow {

// Runs the whole demo on `pc`; returns the exit status (0 at the normal end). A sound start-up
// failure or a host that ends the run early throws platform::ProgramExit, which this lets through.
int RunDemo(platform::Pc& pc, platform::soundkit::SoundKit& kit);

// The three stretches of RunDemo: everything up to the scene, one frame of the main loop, and
// everything after the quit fade.
void StartUp(display::Display& screen, platform::soundkit::SoundKit& kit, DemoState& state);
void MainLoopPass(display::Display& screen, DemoState& state);
void Finale(display::Display& screen, platform::soundkit::SoundKit& kit, DemoState& state, platform::Pc& pc);

}  // namespace flow

#pragma once
// The demo from the first question to the closing box.
#include "platform/pc.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace flow {

// Runs the whole demo on `pc`; returns the exit status (0 at the normal end and after a sound
// start-up failure). A host that ends the run early does so by throwing platform::ProgramExit,
// which this lets through.
int RunDemo(platform::Pc& pc, platform::soundkit::SoundKit& kit);

}  // namespace flow

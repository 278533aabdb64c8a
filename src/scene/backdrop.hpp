// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The still picture of the scene: two zigzag wave bands about the horizon at y = 100 and two
// one-pixel gradient rules framing the drop area.
#include "display/display.hpp"

namespace scene {

void DrawUpperWaveBand(display::Display& screen);
void DrawLowerWaveBand(display::Display& screen);
void DrawTopRule(display::Display& screen);
void DrawBottomRule(display::Display& screen);

}  // namespace scene

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Palette control and fades: the demo's colour table, loaded from the data table, and the fades
// that make text and pictures vanish.
#include <array>
#include <string>

#include "display/cpu_class.hpp"
#include "display/display.hpp"
#include "display/flags.hpp"

namespace display {

// PaletteText: entries 1..768 (entry 0 unused); 3k+1..3k+3 are r, g, b of register k.
using PaletteTable = std::array<std::string, 769>;

void FadeTextColours(Display& screen, CpuClass cpu);  // registers 1..15 to black, 63 rounds
void BlackOutPalette(Display& screen);                // registers 1..255 black
void ReadDemoPalette(Display& screen, PaletteTable& PaletteText);
void ApplyDemoPalette(Display& screen, const PaletteTable& PaletteText);
// Registers 1..255 one level darker; FadeDone becomes "ok" once register 255 is black.
void FadeStep(Display& screen, CpuClass cpu, Flag& FadeDone);

}  // namespace display

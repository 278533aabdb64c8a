// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The six credit lines, each printed in black colours and glowed in through the palette.
#include <string_view>

#include "display/cpu_class.hpp"
#include "display/display.hpp"
#include "display/flags.hpp"

namespace credits {

void RunCredits(display::Display& screen, display::CpuClass cpu, display::Flag& FadeDone);

void BlackOutCreditColours(display::Display& screen);
void PrintInPositionColours(display::Display& screen, std::string_view text, float row, float column);
void GlowInText(display::Display& screen, display::CpuClass cpu, std::string_view text);

}  // namespace credits

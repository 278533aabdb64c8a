// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Twenty pairs of drops: a white one falling from row 9 and a blue-grey one rising from row 174
// in the same column; the falling one lands on the first non-zero pixel below it.
#include <array>
#include <cstdint>

#include "display/display.hpp"

namespace scene {

inline constexpr int kDropPairs = 20;

struct DropTables {  // entries 1..20; entry 0 is never used
  std::array<std::int16_t, kDropPairs + 1> FallX{}, FallY{}, RiseX{}, RiseY{};
  std::int16_t DropCursor = 1;
};

void SeedDrops(display::Display& screen, DropTables& drops);
void DropStep(display::Display& screen, DropTables& drops);
void RespawnDrop(display::Display& screen, DropTables& drops);

}  // namespace scene

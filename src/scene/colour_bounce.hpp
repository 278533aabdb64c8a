// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The colour bounce of the backdrop: up a 16-colour ramp and back down, turning at either end.
#include <cstdint>

namespace scene {

struct Ramp {
  std::int16_t low;
  std::int16_t high;
};

inline constexpr Ramp kGreyRamp{16, 31};
inline constexpr Ramp kBlueGreyRamp{33, 48};

enum class Direction { Up, Down };

// Moves `colour` one step in `direction`; at an end of the ramp the direction turns.
inline void BounceColour(std::int16_t& colour, Direction& direction, Ramp ramp) {
  if (direction == Direction::Up) {
    ++colour;
  } else {
    --colour;
  }
  if (colour == ramp.high) direction = Direction::Down;
  if (colour == ramp.low) direction = Direction::Up;
}

}  // namespace scene

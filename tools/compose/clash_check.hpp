// SPDX-License-Identifier: GPL-2.0-or-later
// The composer's ear for wrong notes: a melody or bass note a semitone, a major seventh or a
// tritone from a chord tone that a harmony instrument sounds with it, for longer than a
// passing note, is a clash unless the score marked the note '!'.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "module.hpp"
#include "score.hpp"

namespace compose {

struct Clash {
  std::size_t order = 0;  // where the note starts
  int row = 0;
  std::string pattern;
  std::string channel;
  Pitch note;
  std::string against_channel;
  Pitch against;
  int rows = 0;  // how long the two sound together a clash apart
};

// Notes sound from their row until the next note or cut in their channel. The tune is
// followed through its order list and, when it has a restart order, once more round the
// loop, so that what rings over the jump back is heard too. A clash may last one row, and a
// note of at most two rows that steps (one or two semitones) in and out is a passing note.
std::vector<Clash> FindClashes(const Module& module, const Score& score);

std::string Describe(const Clash& clash);
std::string PitchName(Pitch pitch);

// The role an instrument plays unless the score gives it one.
Role RoleOf(const InstrumentDef& instrument);

}  // namespace compose

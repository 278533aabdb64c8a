// SPDX-License-Identifier: GPL-2.0-or-later
// The tune's notes as it plays, order after order: where its opening phrase comes back,
// and how much of the theme's lead a varied theme keeps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "compose/module.hpp"
#include "compose/score.hpp"

namespace check {

// Rows count from the first row of the first order played, through the orders as they play.
struct PlayedNote {
  int start = 0;
  int end = 0;  // the row it stops: the next note or cut in its channel
  compose::Pitch pitch;
  int instrument = 0;  // 1-based
  bool tied = false;   // glides from the note before (tone portamento), no new attack
};

struct PlayedTune {
  compose::Module module;  // without samples
  std::vector<int> orders;  // the order played at each 64 rows
  std::vector<std::vector<PlayedNote>> notes;  // per channel
  std::vector<std::string> section_of_order;   // the score's section label of each order
  int Rows() const { return static_cast<int>(orders.size()) * compose::kRowsPerPattern; }
};

// Follows the module's `orders` as played (libxmp's order at each pattern).
PlayedTune Follow(const compose::Score& score, const std::vector<int>& orders);

int PitchClass(compose::Pitch pitch);

// An onset of a phrase: its row from the phrase's start and its pitch class.
struct PhraseNote {
  int row = 0;
  int pitch_class = 0;
};

// The onsets of `channel` in rows [from, from + rows).
std::vector<PhraseNote> PhraseAt(const PlayedTune& tune, std::size_t channel, int from, int rows);

struct Occurrence {
  std::size_t channel = 0;
  int row = 0;
  int matched = 0;  // phrase notes found, at their rows with their pitch classes
};

// Every place where at least `share` of the phrase's notes start at their rows (counted
// from that place) with their pitch classes, in any octave; overlapping finds in a channel
// count once.
std::vector<Occurrence> FindPhrase(const PlayedTune& tune, const std::vector<PhraseNote>& phrase, double share);

// The pitch classes that `channel` sounds in each beat (four rows) of rows [from, from+rows).
std::vector<std::vector<int>> BeatPitchClasses(const PlayedTune& tune, std::size_t channel, int from, int rows);

// The share of `theme`'s pitch classes, beat by beat, that `varied` sounds in the same beat.
double KeptPitchClasses(const std::vector<std::vector<int>>& theme, const std::vector<std::vector<int>>& varied);

// Whether `channel` sounds a note at `row`.
bool Sounding(const PlayedTune& tune, std::size_t channel, int row);

}  // namespace check

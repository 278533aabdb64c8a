// SPDX-License-Identifier: GPL-2.0-or-later
#include "tune_notes.hpp"

#include <algorithm>
#include <cmath>

#include "compose/arrange.hpp"

namespace check {

using compose::kRowsPerPattern;

// Lays a score out as the notes each channel plays and answers questions about them. Follow builds
// the PlayedTune that the other functions read, with rows numbered on through the orders played.
// PhraseAt cuts out the onsets that FindPhrase then looks for in every channel, while
// BeatPitchClasses makes the beat lists that KeptPitchClasses compares. Notes are matched by pitch
// class, so the octave plays no part.
int PitchClass(compose::Pitch pitch) { return pitch.semitone; }

PlayedTune Follow(const compose::Score& score, const std::vector<int>& orders) {
  PlayedTune tune;
  tune.module = compose::Arrange(score);
  tune.orders = orders;
  // One label per position in the score's own order list, not per step of `orders`.
  for (const compose::Section& section : score.sections) {
    for (std::size_t i = 0; i < section.patterns.size(); ++i) tune.section_of_order.push_back(section.label);
  }
  tune.notes.resize(tune.module.channels.size());
  for (std::size_t channel = 0; channel < tune.notes.size(); ++channel) {
    std::vector<PlayedNote>& line = tune.notes[channel];
    bool sounding = false;
    // Ends the open note. The flag makes a second cut harmless: it can't move an end already set
    // or touch an empty line.
    const auto stop = [&](int at) {
      if (sounding) line.back().end = at;
      sounding = false;
    };
    for (std::size_t i = 0; i < orders.size(); ++i) {
      // Two lookups: the step gives a position in the module's order list, and that gives the
      // pattern.
      const compose::Pattern& pattern = tune.module.patterns[tune.module.orders[static_cast<std::size_t>(orders[i])]];
      for (int row = 0; row < kRowsPerPattern; ++row) {
        const compose::Cell& cell = pattern.rows[static_cast<std::size_t>(row)][channel];
        const int at = static_cast<int>(i) * kRowsPerPattern + row;
        if (cell.pitch) {
          // The old note ends on the row where the new one starts; as `end` is exclusive, notes in
          // a channel never overlap.
          stop(at);
          if (cell.volume == 0) continue;
          const bool tied = cell.effect && cell.effect->type == compose::effect_type::kTonePortamento;
          line.push_back(PlayedNote{at, at, *cell.pitch, cell.instrument, tied});
          sounding = true;
        } else if (cell.volume == 0) {
          stop(at);
        }
      }
    }
    stop(tune.Rows());
  }
  return tune;
}

std::vector<PhraseNote> PhraseAt(const PlayedTune& tune, std::size_t channel, int from, int rows) {
  std::vector<PhraseNote> phrase;
  for (const PlayedNote& note : tune.notes[channel]) {
    if (note.start >= from && note.start < from + rows) phrase.push_back(PhraseNote{note.start - from, PitchClass(note.pitch)});
  }
  return phrase;
}

std::vector<Occurrence> FindPhrase(const PlayedTune& tune, const std::vector<PhraseNote>& phrase, double share) {
  std::vector<Occurrence> found;
  if (phrase.empty()) return found;
  // Needs the phrase sorted by row, as PhraseAt returns it.
  const int span = phrase.back().row + 1;
  // Rounds up, so 0.8 of 9 notes needs 8. The 1e-9 absorbs rounding noise: 0.55 * 100 comes out
  // just above 55 and would otherwise need 56.
  const auto needed = static_cast<int>(std::ceil(share * static_cast<double>(phrase.size()) - 1e-9));
  for (std::size_t channel = 0; channel < tune.notes.size(); ++channel) {
    // The pitch class starting at each row, or -1.
    std::vector<int> onset(static_cast<std::size_t>(tune.Rows()), -1);
    for (const PlayedNote& note : tune.notes[channel]) onset[static_cast<std::size_t>(note.start)] = PitchClass(note.pitch);
    for (int start = 0; start + span <= tune.Rows(); ++start) {
      int matched = 0;
      for (const PhraseNote& note : phrase) matched += onset[static_cast<std::size_t>(start + note.row)] == note.pitch_class;
      if (matched < needed) continue;
      found.push_back(Occurrence{channel, start, matched});
      // With the loop's own step, the search goes on at the first row after this find.
      start += span - 1;
    }
  }
  // Finds were gathered channel by channel; this puts them in playing order.
  std::sort(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) { return a.row < b.row; });
  return found;
}

std::vector<std::vector<int>> BeatPitchClasses(const PlayedTune& tune, std::size_t channel, int from, int rows) {
  std::vector<std::vector<int>> beats(static_cast<std::size_t>((rows + 3) / 4));
  for (const PlayedNote& note : tune.notes[channel]) {
    // Clips the note to the window, so a held note counts in each beat it reaches.
    for (int row = std::max(note.start, from); row < std::min(note.end, from + rows); ++row) {
      std::vector<int>& beat = beats[static_cast<std::size_t>((row - from) / 4)];
      if (std::find(beat.begin(), beat.end(), PitchClass(note.pitch)) == beat.end()) beat.push_back(PitchClass(note.pitch));
    }
  }
  return beats;
}

double KeptPitchClasses(const std::vector<std::vector<int>>& theme, const std::vector<std::vector<int>>& varied) {
  int total = 0, kept = 0;
  for (std::size_t beat = 0; beat < theme.size(); ++beat) {
    // Theme {0, 4}, {7} against varied {0}, {7, 9} keeps 2 of 3: extra pitch classes cost nothing,
    // and a beat missing from `varied` keeps none.
    for (int pc : theme[beat]) {
      ++total;
      if (beat < varied.size() && std::find(varied[beat].begin(), varied[beat].end(), pc) != varied[beat].end()) ++kept;
    }
  }
  return total ? static_cast<double>(kept) / total : 0.0;
}

bool Sounding(const PlayedTune& tune, std::size_t channel, int row) {
  const auto& line = tune.notes[channel];
  return std::any_of(line.begin(), line.end(), [&](const PlayedNote& note) { return note.start <= row && row < note.end; });
}

}  // namespace check

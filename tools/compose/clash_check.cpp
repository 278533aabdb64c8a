// SPDX-License-Identifier: GPL-2.0-or-later
#include "clash_check.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace compose {
namespace {

// Lays the module out as one long line of rows in playing order, turns each channel into notes
// with a start and an end on that line, and compares melody and bass notes with the harmony
// sounding on the same rows. Rows therefore count along the path played, not within a pattern,
// until FindClashes converts them back for its report. Roles come from the score's instruments,
// while the notes themselves come from the module's cells.
constexpr int kLongestPassing_rows = 2;
constexpr int kLongestGrace_rows = 1;

struct Note {
  int start = 0;
  int end = 0;  // the row it stops sounding
  Pitch pitch;
  Role role = Role::None;
  bool intended = false;
};

int Absolute(Pitch pitch) { return pitch.octave * 12 + pitch.semitone; }

// Octaves are folded away, so a minor ninth (13 semitones) counts as a semitone and is a clash
// too.
bool Clashes(Pitch a, Pitch b) {
  const int interval = std::abs(Absolute(a) - Absolute(b)) % 12;
  return interval == 1 || interval == 6 || interval == 11;
}

// Octaves are not folded here: a repeated pitch (0) or a ninth (14) is a leap or a standstill, not
// a step.
bool Step(const Note& a, const Note& b) {
  const int interval = std::abs(Absolute(a.pitch) - Absolute(b.pitch));
  return interval == 1 || interval == 2;
}

// Every note of one channel along the rows of `orders`.
std::vector<Note> ChannelNotes(const Module& module, const std::vector<std::size_t>& orders, std::size_t channel,
                               const std::vector<Role>& roles) {
  std::vector<Note> notes;
  bool sounding = false;
  // Closes the open note, if there is one. The flag keeps a second cut from moving the end of a
  // note that has already stopped.
  auto stop = [&](int at) {
    if (sounding) notes.back().end = at;
    sounding = false;
  };
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const Pattern& pattern = module.patterns[module.orders[orders[i]]];
    for (int row = 0; row < kRowsPerPattern; ++row) {
      const Cell& cell = pattern.rows[static_cast<std::size_t>(row)][channel];
      const int at = static_cast<int>(i) * kRowsPerPattern + row;
      if (cell.pitch) {
        stop(at);
        // A pitch at volume 0 has already ended the previous note above, but starts none itself.
        if (cell.volume != 0) {
          const std::size_t instrument = static_cast<std::size_t>(cell.instrument);
          // Instrument numbers start at 1, so number 1 reads roles[0]. Zero or a number past the
          // list gets no role and takes no part in the comparison.
          const Role role = instrument >= 1 && instrument <= roles.size() ? roles[instrument - 1] : Role::None;
          notes.push_back(Note{at, at, *cell.pitch, role, cell.clash_intended});
          sounding = true;
        }
      } else if (cell.volume == 0) {
        stop(at);
      }
    }
  }
  // Whatever still sounds is closed at the end of the path, so every note has its real end before
  // it is compared.
  stop(static_cast<int>(orders.size()) * kRowsPerPattern);
  return notes;
}

// The channel's first and last notes can't pass, having no neighbour on one side. The neighbours
// are the adjacent notes in the list, even when a rest lies between; C, D, E passes with steps of
// 2 and 2.
bool Passing(const std::vector<Note>& notes, std::size_t i) {
  return notes[i].end - notes[i].start <= kLongestPassing_rows && i > 0 && i + 1 < notes.size() &&
         Step(notes[i - 1], notes[i]) && Step(notes[i], notes[i + 1]);
}

}  // namespace

// A role given in the score wins over the kind. Kinds not listed get None, so they are neither
// checked nor used as harmony.
Role RoleOf(const InstrumentDef& instrument) {
  if (instrument.role) return *instrument.role;
  if (instrument.kind == "breath") return Role::Melody;
  if (instrument.kind == "bass") return Role::Bass;
  if (instrument.kind == "strings" || instrument.kind == "pluck") return Role::Harmony;
  return Role::None;
}

std::vector<Clash> FindClashes(const Module& module, const Score& score) {
  std::vector<Role> roles;
  for (const InstrumentDef& instrument : score.instruments) roles.push_back(RoleOf(instrument));
  std::vector<std::size_t> orders;
  for (std::size_t i = 0; i < module.orders.size(); ++i) orders.push_back(i);
  // The loop is appended as a second pass: four orders with restart 2 are followed as 0, 1, 2, 3,
  // 2, 3. Notes held over the jump then meet the chords at the loop's start.
  if (score.restart) {
    for (std::size_t i = static_cast<std::size_t>(*score.restart); i < module.orders.size(); ++i) orders.push_back(i);
  }
  const int rows = static_cast<int>(orders.size()) * kRowsPerPattern;

  std::vector<std::vector<Note>> notes;
  for (std::size_t channel = 0; channel < module.channels.size(); ++channel) {
    notes.push_back(ChannelNotes(module, orders, channel, roles));
  }
  // What the harmony sounds on every row: channel and pitch.
  std::vector<std::vector<std::pair<std::size_t, Pitch>>> chord(static_cast<std::size_t>(rows));
  for (std::size_t channel = 0; channel < notes.size(); ++channel) {
    for (const Note& note : notes[channel]) {
      if (note.role != Role::Harmony) continue;
      for (int t = note.start; t < note.end; ++t) chord[static_cast<std::size_t>(t)].emplace_back(channel, note.pitch);
    }
  }

  std::vector<Clash> clashes;
  std::set<std::tuple<std::size_t, int, std::size_t>> seen;  // the loop's second pass repeats the first
  for (std::size_t channel = 0; channel < notes.size(); ++channel) {
    const std::vector<Note>& line = notes[channel];
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Note& note = line[i];
      if (note.role != Role::Melody && note.role != Role::Bass) continue;
      // Counts rows, not tones: two clashing chord tones on one row add 1. The rows need not be
      // consecutive, and the first tone hit is the one reported.
      int clashing_rows = 0;
      std::optional<std::pair<std::size_t, Pitch>> against;
      for (int t = note.start; t < note.end; ++t) {
        const auto& tones = chord[static_cast<std::size_t>(t)];
        const auto hit = std::find_if(tones.begin(), tones.end(), [&](const auto& tone) {
          return tone.first != channel && Clashes(note.pitch, tone.second);
        });
        if (hit == tones.end()) continue;
        ++clashing_rows;
        if (!against) against = *hit;
      }
      // More than one clashing row also means that `against` is set, which the dereferences below
      // depend on.
      if (clashing_rows <= kLongestGrace_rows || note.intended || Passing(line, i)) continue;
      // Goes back from the path to the order list: in 0, 1, 2, 3, 2, 3 a note starting in the
      // fifth pattern belongs to order 2.
      const std::size_t order = orders[static_cast<std::size_t>(note.start / kRowsPerPattern)];
      const int row = note.start % kRowsPerPattern;
      // Only reported notes enter the set, so one that clashes on the second pass alone is still
      // reported.
      if (!seen.insert({order, row, channel}).second) continue;
      clashes.push_back(Clash{order, row, module.patterns[module.orders[order]].name, module.channels[channel].name,
                              note.pitch, module.channels[against->first].name, against->second, clashing_rows});
    }
  }
  std::sort(clashes.begin(), clashes.end(), [](const Clash& a, const Clash& b) {
    return std::tie(a.order, a.row, a.channel) < std::tie(b.order, b.row, b.channel);
  });
  return clashes;
}

// The semitone indexes the table directly and must lie between 0 and 11.
std::string PitchName(Pitch pitch) {
  static constexpr const char* kNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
  return kNames[pitch.semitone] + std::to_string(pitch.octave);
}

std::string Describe(const Clash& clash) {
  return "order " + std::to_string(clash.order) + " (" + clash.pattern + ") row " + std::to_string(clash.row) + ", " +
         clash.channel + " " + PitchName(clash.note) + " against " + clash.against_channel + " " +
         PitchName(clash.against) + " for " + std::to_string(clash.rows) + " rows";
}

}  // namespace compose

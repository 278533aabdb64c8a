// SPDX-License-Identifier: GPL-2.0-or-later
// The score as written in a .score file: instruments, parts (one channel's line of notes),
// patterns (parts laid on channels) and the order of patterns in sections.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "module.hpp"

namespace compose {

// What an instrument's notes are to the clash check: melody and bass notes are held
// against the chord tones that harmony instruments sound.
enum class Role { None, Melody, Bass, Harmony };

// How an instrument's note stops when the next note or a cut comes: at once, or faded out
// by a volume slide over the row before, so that no player is left a step to smooth.
enum class NoteEnd { Cut, Fade };

struct InstrumentDef {
  std::string name;
  std::string kind;  // which synthesis recipe
  int volume = 64;
  std::map<std::string, double> params;
  int line = 0;
  std::optional<Role> role;  // unless set, the one its kind usually plays
  NoteEnd note_end = NoteEnd::Cut;
};

enum class TokenKind { Rest, Note, Key, Cut };

// One step of a part: a note, the part's key note, a cut or nothing, with an optional
// volume and effect.
struct Token {
  TokenKind kind = TokenKind::Rest;
  Pitch pitch;
  std::optional<int> volume;
  std::optional<Effect> effect;
  bool clash_intended = false;  // '!': a clash meant as written
};

struct PartDef {
  std::string name;
  std::string instrument;
  int step = 1;  // rows per token
  Pitch key;     // what 'x' plays
  std::vector<Token> tokens;
  int line = 0;
  int Rows() const { return step * static_cast<int>(tokens.size()); }
};

// A part placed in a pattern: transposed by semitones, scaled in volume, delayed by rows
// (what falls off its end comes round to its start, as for an echo) and repeated.
struct PartRef {
  std::string name;
  int transpose = 0;
  int volume_percent = 100;
  int delay_rows = 0;
  int repeat = 1;
};

struct ChannelLine {
  std::string channel;
  std::vector<PartRef> parts;  // played one after the other
};

struct PatternDef {
  std::string name;
  std::vector<ChannelLine> lines;
  int line = 0;
};

struct Section {
  std::string label;
  std::vector<std::string> patterns;
};

struct ChannelDef {
  std::string name;
  int pan = 8;
};

struct Score {
  std::string title;
  std::string musician;
  int speed = 6;
  int bpm = 125;
  int master_volume = 64;
  int mix_percent = 100;  // scales every volume the score writes
  std::optional<int> restart;  // order the end jumps back to
  std::vector<ChannelDef> channels;
  std::vector<InstrumentDef> instruments;
  std::vector<PartDef> parts;
  std::vector<PatternDef> patterns;
  std::vector<Section> sections;
};

// Throws ComposeError naming the line of the first fault.
Score ParseScore(std::string_view text);

// "C4", "F#3", "Bb5".
std::optional<Pitch> ParsePitch(std::string_view text);

}  // namespace compose

// SPDX-License-Identifier: GPL-2.0-or-later
#include "arrange.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "compose_error.hpp"

namespace compose {
namespace {

template <typename T>
std::size_t IndexOf(const std::vector<T>& items, const std::string& name, const std::string& what) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.name == name; });
  if (found == items.end()) throw ComposeError("no " + what + " named '" + name + "'");
  return static_cast<std::size_t>(found - items.begin());
}

Pitch Transpose(Pitch pitch, int semitones) {
  const int absolute = pitch.octave * 12 + pitch.semitone + semitones;
  if (absolute < 0 || absolute >= 8 * 12) throw ComposeError("transposed note leaves octaves 0..7");
  return Pitch{absolute / 12, absolute % 12};
}

std::uint8_t Scaled(int volume, int percent) {
  const long scaled = std::lround(volume * percent / 100.0);
  return static_cast<std::uint8_t>(std::clamp(scaled, 0L, 64L));
}

Cell CellFor(const Token& token, const PartDef& part, const PartRef& ref, int instrument, int default_volume,
            int mix_percent) {
  const int percent = ref.volume_percent * mix_percent / 100;
  Cell cell;
  cell.effect = token.effect;
  switch (token.kind) {
    case TokenKind::Note:
    case TokenKind::Key:
      cell.pitch = Transpose(token.kind == TokenKind::Note ? token.pitch : part.key, ref.transpose);
      cell.instrument = instrument;
      cell.volume = Scaled(token.volume.value_or(default_volume), percent);
      cell.clash_intended = token.clash_intended;
      break;
    case TokenKind::Cut:
      cell.volume = 0;
      break;
    case TokenKind::Rest:
      if (token.volume) cell.volume = Scaled(*token.volume, percent);
      break;
  }
  return cell;
}

// A delayed note past the end of its pattern: it opens the next one.
struct Spill {
  int row;
  std::size_t channel;
  Cell cell;
  friend bool operator==(const Spill&, const Spill&) = default;
};

// A pattern as the score writes it, and the delayed notes that run past its end into
// whatever pattern plays next.
struct Laid {
  Pattern pattern;
  std::vector<Spill> spill;
};

void Place(Pattern& pattern, std::size_t row, std::size_t channel, const Cell& cell, const std::string& where) {
  Cell& slot = pattern.rows[row][channel];
  if (!slot.Empty()) throw ComposeError(where + ": row " + std::to_string(row) + " holds two cells");
  slot = cell;
}

Laid LayPattern(const Score& score, const PatternDef& def) {
  Laid laid;
  laid.pattern.name = def.name;
  std::vector<bool> filled(score.channels.size(), false);
  for (const ChannelLine& line : def.lines) {
    const std::size_t channel = IndexOf(score.channels, line.channel, "channel");
    if (filled[channel]) {
      throw ComposeError("pattern " + def.name + " fills channel " + line.channel + " twice");
    }
    filled[channel] = true;
    const std::string where = "pattern " + def.name + ", channel " + line.channel;
    int row = 0;
    for (const PartRef& ref : line.parts) {
      const PartDef& part = score.parts[IndexOf(score.parts, ref.name, "part")];
      const std::size_t instrument = IndexOf(score.instruments, part.instrument, "instrument");
      for (int repeat = 0; repeat < ref.repeat; ++repeat) {
        if (part.tokens.empty()) throw ComposeError("part " + part.name + " has no steps");
        if (row + part.Rows() > kRowsPerPattern) throw ComposeError(where + ": parts run past row 64");
        for (std::size_t i = 0; i < part.tokens.size(); ++i) {
          const Cell cell = CellFor(part.tokens[i], part, ref, static_cast<int>(instrument) + 1,
                                    score.instruments[instrument].volume, score.mix_percent);
          if (cell.Empty()) continue;
          // A delayed part sounds later; what runs past the pattern's end opens the next one.
          const int at = row + static_cast<int>(i) * part.step + ref.delay_rows;
          if (at < kRowsPerPattern) {
            Place(laid.pattern, static_cast<std::size_t>(at), channel, cell, where);
          } else {
            laid.spill.push_back(Spill{at - kRowsPerPattern, channel, cell});
          }
        }
        row += part.Rows();
      }
    }
  }
  return laid;
}

// The pattern with the notes spilt from the one before laid on its first rows.
Pattern WithSpill(const Laid& laid, std::span<const Spill> spill, const std::string& from) {
  Pattern pattern = laid.pattern;
  for (const Spill& s : spill) {
    Place(pattern, static_cast<std::size_t>(s.row), s.channel, s.cell,
          "pattern " + laid.pattern.name + " after " + from);
  }
  if (!spill.empty()) pattern.name += "<" + from;
  return pattern;
}

// One module pattern for each pattern of the score and each different spill it receives.
void LayOrders(Module& module, const Score& score, const std::vector<Laid>& laid) {
  std::vector<std::size_t> plays;  // the score's pattern at each order
  for (const Section& section : score.sections) {
    for (const std::string& name : section.patterns) plays.push_back(IndexOf(score.patterns, name, "pattern"));
  }
  if (plays.empty() || plays.size() > 256) throw ComposeError("need 1 to 256 orders");
  for (const Laid& l : laid) module.patterns.push_back(l.pattern);
  struct Variant {
    std::size_t pattern;
    std::vector<Spill> spill;
    std::size_t index;
  };
  std::vector<Variant> variants;
  for (std::size_t order = 0; order < plays.size(); ++order) {
    const std::vector<Spill> none;
    const std::vector<Spill>& spill = order == 0 ? none : laid[plays[order - 1]].spill;
    std::size_t index = plays[order];
    if (!spill.empty()) {
      auto found = std::find_if(variants.begin(), variants.end(),
                                [&](const Variant& v) { return v.pattern == index && v.spill == spill; });
      if (found == variants.end()) {
        variants.push_back(Variant{index, spill, module.patterns.size()});
        module.patterns.push_back(WithSpill(laid[index], spill, laid[plays[order - 1]].pattern.name));
        found = variants.end() - 1;
      }
      index = found->index;
    }
    module.orders.push_back(static_cast<std::uint8_t>(index));
  }
  if (module.patterns.size() > 256) throw ComposeError("more than 256 patterns");
  // The way round must open the restart order as the first pass did.
  if (score.restart && static_cast<std::size_t>(*score.restart) < plays.size()) {
    const std::size_t restart = static_cast<std::size_t>(*score.restart);
    const std::vector<Spill> none;
    const std::vector<Spill>& first = restart == 0 ? none : laid[plays[restart - 1]].spill;
    if (laid[plays.back()].spill != first) {
      throw ComposeError("pattern " + laid[plays.back()].pattern.name +
                         " spills other delayed notes into the restart order than its first pass had");
    }
  }
}

// The sounding note of each channel at the end of every pattern's rows, as the instrument
// number that struck it (0 = silent) and its volume.
struct Sounding {
  int instrument = 0;
  int volume = 0;
};

// Down by a quarter of the note's volume a tick: silent by the row's fourth tick.
Effect FadeFrom(int volume) {
  return Effect{effect_type::kVolumeSlide, static_cast<std::uint8_t>(std::clamp((volume + 3) / 4, 1, 15))};
}

bool StartsNote(const Cell& cell) {
  return cell.pitch && !(cell.effect && cell.effect->type == effect_type::kTonePortamento);
}
bool EndsNote(const Cell& cell) { return StartsNote(cell) || (!cell.pitch && cell.volume == 0); }

// Lays a fade on the row before each end of a note of an instrument that fades its notes:
// inside a pattern, and over the pattern's end when every pattern that follows it ends the
// note at its first row. A row whose effect slot is taken keeps its effect.
void FadeNoteEnds(Module& module, const Score& score) {
  const auto fades = [&](int instrument) {
    return instrument >= 1 && static_cast<std::size_t>(instrument) <= score.instruments.size() &&
           score.instruments[static_cast<std::size_t>(instrument - 1)].note_end == NoteEnd::Fade;
  };
  const auto fade = [&](Cell& cell, const Sounding& note) {
    if (!cell.effect && fades(note.instrument) && note.volume > 0) cell.effect = FadeFrom(note.volume);
  };
  const std::size_t channels = module.channels.size();
  std::vector<std::vector<Sounding>> at_end(module.patterns.size(), std::vector<Sounding>(channels));
  for (std::size_t p = 0; p < module.patterns.size(); ++p) {
    Pattern& pattern = module.patterns[p];
    for (std::size_t channel = 0; channel < channels; ++channel) {
      Sounding note;
      for (std::size_t row = 0; row < pattern.rows.size(); ++row) {
        Cell& cell = pattern.rows[row][channel];
        if (row > 0 && EndsNote(cell)) fade(pattern.rows[row - 1][channel], note);
        if (cell.pitch && cell.instrument) note.instrument = cell.instrument;
        if (cell.volume) note.volume = *cell.volume;
        if (!cell.pitch && cell.volume == 0) note = Sounding{};
      }
      at_end[p][channel] = note;
    }
  }
  // Over a pattern's end: what plays after each order, the way round included.
  for (std::size_t p = 0; p < module.patterns.size(); ++p) {
    for (std::size_t channel = 0; channel < channels; ++channel) {
      bool played = false, always_ends = true;
      for (std::size_t order = 0; order < module.orders.size(); ++order) {
        if (module.orders[order] != p) continue;
        played = true;
        const std::size_t next = order + 1 < module.orders.size() ? order + 1 : static_cast<std::size_t>(score.restart.value_or(0));
        always_ends = always_ends && next < module.orders.size() &&
                      EndsNote(module.patterns[module.orders[next]].rows[0][channel]);
      }
      if (played && always_ends) fade(module.patterns[p].rows.back()[channel], at_end[p][channel]);
    }
  }
}

void AddJump(Module& module, std::uint8_t target) {
  const std::uint8_t last = module.orders.back();
  if (std::count(module.orders.begin(), module.orders.end(), last) > 1) {
    throw ComposeError("the final pattern " + module.patterns[last].name +
                       " also plays earlier, so it cannot hold the jump back");
  }
  auto& row = module.patterns[last].rows.back();
  for (std::size_t channel = 0; channel < module.channels.size(); ++channel) {
    if (!row[channel].effect) {
      row[channel].effect = Effect{effect_type::kJump, target};
      return;
    }
  }
  throw ComposeError("the last row of " + module.patterns[last].name + " has no free effect for the jump back");
}

}  // namespace

Module Arrange(const Score& score) {
  Module module;
  module.title = score.title;
  module.musician = score.musician;
  module.master_volume = static_cast<std::uint8_t>(score.master_volume);
  module.speed = static_cast<std::uint8_t>(score.speed);
  module.bpm = static_cast<std::uint8_t>(score.bpm);
  if (score.channels.size() > kMaxChannels) throw ComposeError("more than 32 channels");
  for (const ChannelDef& channel : score.channels) {
    module.channels.push_back(Channel{channel.name, static_cast<std::uint8_t>(channel.pan)});
  }
  std::vector<Laid> laid;
  for (const PatternDef& def : score.patterns) laid.push_back(LayPattern(score, def));
  LayOrders(module, score, laid);
  FadeNoteEnds(module, score);
  if (score.restart) {
    if (static_cast<std::size_t>(*score.restart) >= module.orders.size()) {
      throw ComposeError("restart order is past the end of the order list");
    }
    AddJump(module, static_cast<std::uint8_t>(*score.restart));
  }
  return module;
}

}  // namespace compose

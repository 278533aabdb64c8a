#include "arrange.hpp"

#include <algorithm>
#include <cmath>
#include <string>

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

Pattern BuildPattern(const Score& score, const PatternDef& def) {
  Pattern pattern;
  pattern.name = def.name;
  std::vector<bool> filled(score.channels.size(), false);
  for (const ChannelLine& line : def.lines) {
    const std::size_t channel = IndexOf(score.channels, line.channel, "channel");
    if (filled[channel]) {
      throw ComposeError("pattern " + def.name + " fills channel " + line.channel + " twice");
    }
    filled[channel] = true;
    int row = 0;
    for (const PartRef& ref : line.parts) {
      const PartDef& part = score.parts[IndexOf(score.parts, ref.name, "part")];
      const std::size_t instrument = IndexOf(score.instruments, part.instrument, "instrument");
      for (int repeat = 0; repeat < ref.repeat; ++repeat) {
        if (part.tokens.empty()) throw ComposeError("part " + part.name + " has no steps");
        if (row + part.Rows() > kRowsPerPattern) {
          throw ComposeError("pattern " + def.name + ", channel " + line.channel + ": parts run past row 64");
        }
        for (std::size_t i = 0; i < part.tokens.size(); ++i) {
          const int at = row + (static_cast<int>(i) * part.step + ref.delay_rows) % part.Rows();
          pattern.rows[static_cast<std::size_t>(at)][channel] =
              CellFor(part.tokens[i], part, ref, static_cast<int>(instrument) + 1, score.instruments[instrument].volume,
                      score.mix_percent);
        }
        row += part.Rows();
      }
    }
  }
  return pattern;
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
  for (const PatternDef& def : score.patterns) module.patterns.push_back(BuildPattern(score, def));
  if (module.patterns.size() > 256) throw ComposeError("more than 256 patterns");
  for (const Section& section : score.sections) {
    for (const std::string& name : section.patterns) {
      module.orders.push_back(static_cast<std::uint8_t>(IndexOf(score.patterns, name, "pattern")));
    }
  }
  if (module.orders.empty() || module.orders.size() > 256) throw ComposeError("need 1 to 256 orders");
  if (score.restart) {
    if (static_cast<std::size_t>(*score.restart) >= module.orders.size()) {
      throw ComposeError("restart order is past the end of the order list");
    }
    AddJump(module, static_cast<std::uint8_t>(*score.restart));
  }
  return module;
}

}  // namespace compose

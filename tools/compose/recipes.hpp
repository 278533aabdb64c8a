// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument recipes. Each renders a signal at its own rate; Synthesize() scales it to
// 16 bits and works out the C-4 rate from the tone's frequency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace compose {

struct Rendered {
  std::vector<double> signal;
  double rate_hz = 32000;
  double tone_hz = 0;  // the pitch it sounds at its own rate; 0 = unpitched (plays as is at C-4)
  std::optional<std::size_t> loop_start;
};

// A recipe's parameters: the score's values over the recipe's defaults.
class Params {
 public:
  Params(std::map<std::string, double> defaults, const std::map<std::string, double>& given);
  double operator[](const std::string& name) const { return values_.at(name); }
  std::uint64_t Seed() const { return static_cast<std::uint64_t>(values_.at("seed")); }

 private:
  std::map<std::string, double> values_;
};

// Sustained sounds, laid out for a loop: see README.md.
Rendered Strings(const Params& p);
Rendered Breath(const Params& p);
Rendered Bass(const Params& p);
// Decaying sounds, played once.
Rendered Pluck(const Params& p);
Rendered Timpani(const Params& p);
Rendered Snare(const Params& p);
Rendered Hat(const Params& p);
Rendered Hiss(const Params& p);
Rendered Kick(const Params& p);

}  // namespace compose

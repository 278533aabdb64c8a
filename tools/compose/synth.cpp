// SPDX-License-Identifier: GPL-2.0-or-later
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "compose_error.hpp"
#include "dsp.hpp"
#include "recipes.hpp"

namespace compose {
namespace {

// Turns an instrument definition into a 16-bit sample by looking its kind up in a fixed table of
// recipes. The defaults of the matching entry, overridden by the instrument's own settings, go to
// its render function. The floating-point signal that comes back is then scaled to PCM and given a
// middle C playback rate.
struct Recipe {
  const char* kind;
  std::map<std::string, double> defaults;
  std::function<Rendered(const Params&)> render;
};

const std::vector<Recipe>& Recipes() {
  // Built once and kept, so both iterators in Synthesize's search come from the same vector.
  static const std::vector<Recipe> recipes = {
      {"strings", {{"voices", 5}, {"spread", 2}, {"attack", 0.35}, {"vibrato", 5}, {"bright", 1}, {"seed", 11}}, Strings},
      {"breath", {{"breath", 0.22}, {"attack", 0.05}, {"vibrato", 14}, {"seed", 23}}, Breath},
      {"bass", {{"drive", 1.6}, {"click", 0.5}, {"seed", 31}}, Bass},
      {"pluck", {{"decay", 0.45}, {"bright", 0.55}, {"body", 0.35}, {"seed", 41}}, Pluck},
      {"timpani", {{"decay", 1.5}, {"mallet", 0.5}, {"seed", 53}}, Timpani},
      {"snare", {{"decay", 0.17}, {"tone", 0.45}, {"seed", 61}}, Snare},
      {"hat", {{"decay", 0.03}, {"seed", 71}}, Hat},
      {"hiss", {{"length", 0.4}, {"seed", 83}}, Hiss},
      {"kick", {{"decay", 0.2}, {"click", 1.6}, {"seed", 97}}, Kick},
  };
  return recipes;
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& signal) {
  double peak = 0;
  for (double x : signal) peak = std::max(peak, std::abs(x));
  // The loudest sample lands at 95% of full scale: a peak of 2.0 gives a gain of about 15564, so
  // -2.0 becomes -31129. An all-zero signal gets gain 0, avoiding a division by zero.
  const double gain = peak > 0 ? 0.95 * 32767.0 / peak : 0.0;
  std::vector<std::int16_t> pcm;
  pcm.reserve(signal.size());
  for (double x : signal) {
    pcm.push_back(static_cast<std::int16_t>(std::clamp(std::lround(x * gain), -32767L, 32767L)));
  }
  return pcm;
}

}  // namespace

Params::Params(std::map<std::string, double> defaults, const std::map<std::string, double>& given)
    : values_(std::move(defaults)) {
  for (const auto& [name, value] : given) {
    // The defaults double as the list of legal names, so a new setting needs a default in the
    // table.
    if (!values_.contains(name)) throw ComposeError("unknown setting '" + name + "'");
    values_[name] = value;
  }
}

Sample Synthesize(const InstrumentDef& instrument) {
  const auto recipe = std::find_if(Recipes().begin(), Recipes().end(),
                                   [&](const Recipe& r) { return instrument.kind == r.kind; });
  if (recipe == Recipes().end()) {
    throw ComposeError("line " + std::to_string(instrument.line) + ": unknown instrument kind '" + instrument.kind + "'");
  }
  Rendered rendered;
  // Recipes and Params don't know the score line, so it is added here.
  try {
    rendered = recipe->render(Params(recipe->defaults, instrument.params));
  } catch (const ComposeError& error) {
    throw ComposeError("line " + std::to_string(instrument.line) + ": " + instrument.name + ": " + error.what());
  }
  Sample sample;
  sample.name = instrument.name;
  sample.pcm = ToPcm(rendered.signal);
  sample.loop_start = rendered.loop_start;
  sample.volume = static_cast<std::uint8_t>(instrument.volume);
  // Timpani sounds an octave below middle C at 22050 Hz, so its rate doubles to 44100; a tone of 0
  // means unpitched and keeps the render rate.
  const double c4_hz = rendered.tone_hz > 0 ? rendered.rate_hz * dsp::kMiddleC_hz / rendered.tone_hz : rendered.rate_hz;
  sample.c4_hz = static_cast<std::uint16_t>(std::clamp(std::lround(c4_hz), 1L, 65535L));
  return sample;
}

}  // namespace compose

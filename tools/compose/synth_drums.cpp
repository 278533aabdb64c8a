// SPDX-License-Identifier: GPL-2.0-or-later
// Struck and noise recipes: timpani, snare, hat, steam hiss and the piston kick.
#include <algorithm>
#include <cmath>

#include "compose_error.hpp"
#include "dsp.hpp"
#include "recipes.hpp"

namespace compose {
namespace {

using dsp::kTwoPi;

std::vector<double> Silence(double rate_hz, double length_s) {
  return std::vector<double>(static_cast<std::size_t>(rate_hz * length_s));
}

double Positive(const Params& p, const char* name) {
  const double value = p[name];
  if (value <= 0) throw ComposeError(std::string(name) + " must be positive");
  return value;
}

}  // namespace

Rendered Timpani(const Params& p) {
  // A tuned kettle drum: the membrane's modes above the principal tone, a short low thump,
  // the pitch settling as the head relaxes, and the felt mallet's knock.
  constexpr double kRate = 22050;
  const double hz = dsp::kMiddleC_hz / 2;  // C3
  struct Mode {
    double ratio, amp, decay_scale;
  };
  static constexpr Mode kModes[] = {
      {1.00, 1.00, 1.00}, {1.50, 0.55, 0.70}, {1.98, 0.35, 0.55},
      {2.44, 0.20, 0.40}, {2.94, 0.12, 0.32}, {0.62, 0.45, 0.10},
  };
  const double decay_s = Positive(p, "decay");
  dsp::Noise noise(p.Seed());
  std::vector<double> signal = Silence(kRate, decay_s * 1.6);
  std::vector<double> phases;
  for (std::size_t m = 0; m < std::size(kModes); ++m) phases.push_back(noise.Phase());
  dsp::Biquad felt = dsp::Biquad::LowPass(kRate, 900, 0.7);
  std::vector<double> mode_phase(std::size(kModes), 0.0);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double glide = 1.0 + 0.018 * std::exp(-t / 0.09);
    double x = 0;
    for (std::size_t m = 0; m < std::size(kModes); ++m) {
      mode_phase[m] += kTwoPi * hz * kModes[m].ratio * glide / kRate;
      x += kModes[m].amp * std::exp(-t / (decay_s * kModes[m].decay_scale)) * std::sin(mode_phase[m] + phases[m]);
    }
    x += p["mallet"] * std::exp(-t / 0.012) * felt.Process(noise.Next());
    signal[i] = x * dsp::SmoothRise(t, 0.002);
  }
  dsp::FadeTail(signal, kRate, 0.2);
  return {std::move(signal), kRate, hz, std::nullopt};
}

Rendered Snare(const Params& p) {
  constexpr double kRate = 32000;
  const double decay_s = Positive(p, "decay");
  dsp::Noise noise(p.Seed());
  std::vector<double> signal = Silence(kRate, std::max(0.3, decay_s * 2.5));
  dsp::Biquad wires = dsp::Biquad::HighPass(kRate, 1200, 0.7);
  dsp::Biquad crack = dsp::Biquad::BandPass(kRate, 4500, 1.2);
  double phase_1 = 0, phase_2 = 0;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double drop = 1.0 + 0.5 * std::exp(-t / 0.012);
    phase_1 += kTwoPi * 185 * drop / kRate;
    phase_2 += kTwoPi * 330 * drop / kRate;
    const double shell = std::exp(-t / 0.05) * (std::sin(phase_1) + 0.6 * std::sin(phase_2));
    const double n = noise.Next();
    const double rattle = std::exp(-t / decay_s) * (wires.Process(n) + 0.8 * crack.Process(n));
    signal[i] = (p["tone"] * shell + rattle) * dsp::SmoothRise(t, 0.0008);
  }
  dsp::FadeTail(signal, kRate, 0.03);
  return {std::move(signal), kRate, 0, std::nullopt};
}

Rendered Hat(const Params& p) {
  // Noise with a metallic ring of square partials, high-passed.
  constexpr double kRate = 32000;
  static constexpr double kPartials_hz[] = {2053, 3044, 3696, 5227, 5400, 8000};
  const double decay_s = Positive(p, "decay");
  dsp::Noise noise(p.Seed());
  std::vector<double> signal = Silence(kRate, std::max(0.08, decay_s * 4));
  dsp::Biquad top = dsp::Biquad::HighPass(kRate, 7000, 0.8);
  dsp::Biquad top_2 = dsp::Biquad::HighPass(kRate, 7000, 0.8);
  std::vector<double> phases(std::size(kPartials_hz), 0.0);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double metal = 0;
    for (std::size_t k = 0; k < std::size(kPartials_hz); ++k) {
      phases[k] += kTwoPi * kPartials_hz[k] / kRate;
      metal += std::sin(phases[k]) > 0 ? 1.0 : -1.0;
    }
    const double x = 0.7 * noise.Next() + 0.05 * metal;
    signal[i] = top_2.Process(top.Process(x)) * std::exp(-t / decay_s) * dsp::SmoothRise(t, 0.0005);
  }
  dsp::FadeTail(signal, kRate, 0.01);
  return {std::move(signal), kRate, 0, std::nullopt};
}

Rendered Hiss(const Params& p) {
  // Steam from a valve: a quick burst that narrows and falls in pitch as the pressure drops.
  constexpr double kRate = 32000;
  const double length_s = Positive(p, "length");
  dsp::Noise noise(p.Seed());
  std::vector<double> signal = Silence(kRate, length_s);
  dsp::Biquad floor = dsp::Biquad::HighPass(kRate, 1800, 0.7);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = t / length_s;
    const double n = floor.Process(noise.Next());
    const double swell = dsp::SmoothRise(t, 0.025) * std::pow(1.0 - x, 1.6);
    const double flutter = 1.0 + 0.15 * std::sin(kTwoPi * 31 * t);
    signal[i] = n * swell * flutter;
  }
  // The jet: band-pass whose centre falls over the sound, applied in short blocks.
  std::vector<double> shaped(signal.size());
  constexpr std::size_t block = 256;
  dsp::Biquad jet = dsp::Biquad::BandPass(kRate, 7000, 1.5);
  for (std::size_t start = 0; start < signal.size(); start += block) {
    const double x = static_cast<double>(start) / static_cast<double>(signal.size());
    jet = dsp::Biquad::BandPass(kRate, 7000 - 4000 * x, 1.5);
    // Warm the fresh filter on the previous block so its switch does not click.
    if (start >= block) {
      for (std::size_t i = start - block; i < start; ++i) jet.Process(signal[i]);
    }
    for (std::size_t i = start; i < std::min(signal.size(), start + block); ++i) {
      shaped[i] = 0.6 * jet.Process(signal[i]) + 0.4 * signal[i];
    }
  }
  dsp::FadeTail(shaped, kRate, 0.05);
  return {std::move(shaped), kRate, 0, std::nullopt};
}

Rendered Kick(const Params& p) {
  // A piston's thump: a sine falling from 186 Hz to settle at 86, so that its body sits at
  // 80-120 Hz where small speakers still play it, rounded by soft saturation, with a beater's
  // click around 3 kHz on top.
  constexpr double kRate = 22050;
  const double decay_s = Positive(p, "decay");
  dsp::Noise noise(p.Seed());
  std::vector<double> signal = Silence(kRate, decay_s * 1.8);
  dsp::Biquad click_band = dsp::Biquad::BandPass(kRate, 3000, 1.4);
  double phase = 0;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 86 + 100 * std::exp(-t / 0.028);
    phase += kTwoPi * hz / kRate;
    const double body = std::exp(-t / decay_s) * std::sin(phase);
    const double click = p["click"] * std::exp(-t / 0.004) * click_band.Process(noise.Next());
    signal[i] = (std::tanh(1.8 * body) + click) * dsp::SmoothRise(t, 0.0006);
  }
  dsp::FadeTail(signal, kRate, 0.04);
  return {std::move(signal), kRate, 0, std::nullopt};
}

}  // namespace compose

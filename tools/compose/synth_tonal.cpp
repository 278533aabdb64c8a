// SPDX-License-Identifier: GPL-2.0-or-later
// Pitched recipes: bowed strings, breathy lead, round bass, plucked string.
//
// A sustained recipe makes its sound periodic from `loop_start` on with a period that
// divides `loop_start`, and renders 2 * loop_start + one period, so that a loop from
// loop_start or from 2 * loop_start to the end is seamless.
#include <algorithm>
#include <cmath>

#include "compose_error.hpp"
#include "dsp.hpp"
#include "recipes.hpp"

namespace compose {
namespace {

using dsp::kTwoPi;

// Cycles of the tone in one loop block of `block` frames.
double CycleHz(int cycles, double rate_hz, std::size_t block) {
  return cycles * rate_hz / static_cast<double>(block);
}

}  // namespace

Rendered Strings(const Params& p) {
  // One-second block: every voice and the vibrato make whole cycles in it.
  constexpr double kRate = 32000;
  constexpr std::size_t kBlock = 32000;
  constexpr int kCycles = 262;  // ~C4
  constexpr double kVibratoHz = 5;
  const int voices = static_cast<int>(p["voices"]);
  const double spread = p["spread"];
  if (voices < 1 || voices > 9) throw ComposeError("voices must be 1..9");
  dsp::Noise noise(p.Seed());

  struct Voice {
    double hz, vibrato_phase, depth_rad;
    std::vector<double> phases;
  };
  const double base_hz = CycleHz(kCycles, kRate, kBlock);
  const int harmonics = static_cast<int>(7000.0 / base_hz);
  std::vector<double> amps;
  for (int h = 1; h <= harmonics; ++h) {
    const double f = h * base_hz;
    const double rolloff = 1.0 / std::sqrt(1.0 + std::pow(f / (2200.0 * p["bright"]), 2));
    const double formant = 1.0 + 0.6 * std::exp(-std::pow((f - 2800.0) / 900.0, 2));  // bridge hill
    amps.push_back(rolloff * formant / h);
  }
  std::vector<Voice> ensemble;
  for (int v = 0; v < voices; ++v) {
    const double offset = voices == 1 ? 0.0 : std::round(-spread + 2 * spread * v / (voices - 1));
    Voice voice{CycleHz(kCycles + static_cast<int>(offset), kRate, kBlock), noise.Phase(), 0, {}};
    const double deviation_hz = voice.hz * (std::pow(2.0, p["vibrato"] / 1200.0) - 1.0);
    voice.depth_rad = deviation_hz / kVibratoHz;
    for (int h = 0; h < harmonics; ++h) voice.phases.push_back(noise.Phase());
    ensemble.push_back(std::move(voice));
  }

  const std::size_t loop_start = kBlock;
  std::vector<double> signal(2 * loop_start + kBlock);
  dsp::Biquad scratch = dsp::Biquad::BandPass(kRate, 2500, 0.8);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double sum = 0;
    for (const Voice& voice : ensemble) {
      const double theta = kTwoPi * voice.hz * t + voice.depth_rad * std::sin(kTwoPi * kVibratoHz * t + voice.vibrato_phase);
      for (int h = 0; h < harmonics; ++h) sum += amps[h] * std::sin((h + 1) * theta + voice.phases[h]);
    }
    sum /= voices;
    // The bow's first scratch, gone well before the loop.
    const double scratch_env = t < 0.5 ? std::exp(-t / 0.06) * (1.0 - t / 0.5) : 0.0;
    sum += 0.25 * scratch_env * scratch.Process(noise.Next());
    signal[i] = sum * dsp::SmoothRise(t, p["attack"]);
  }
  return {std::move(signal), kRate, base_hz, loop_start};
}

Rendered Breath(const Params& p) {
  constexpr double kRate = 32000;
  constexpr std::size_t kBlock = 32000;
  constexpr int kCycles = 523;  // ~C5
  constexpr double kVibratoHz = 5;
  static constexpr double kHarmonics[] = {1.0, 0.38, 0.16, 0.07, 0.035, 0.015};
  dsp::Noise noise(p.Seed());
  const double hz = CycleHz(kCycles, kRate, kBlock);

  // One block of breath noise that repeats: around the first two harmonics, and an airy top.
  std::vector<double> white(kBlock);
  for (double& x : white) x = noise.Next();
  const auto around_1 = dsp::PeriodicFiltered<dsp::Biquad>(white, dsp::Biquad::BandPass(kRate, hz, 6));
  const auto around_2 = dsp::PeriodicFiltered<dsp::Biquad>(white, dsp::Biquad::BandPass(kRate, 2 * hz, 6));
  const auto air = dsp::PeriodicFiltered<dsp::Biquad>(white, dsp::Biquad::BandPass(kRate, 3200, 0.7));
  std::vector<double> breath(kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) breath[i] = 1.6 * around_1[i] + 0.8 * around_2[i] + 0.35 * air[i];

  const double vibrato_rad = hz * (std::pow(2.0, p["vibrato"] / 1200.0) - 1.0) / kVibratoHz;
  const std::size_t loop_start = kBlock;
  std::vector<double> signal(2 * loop_start + kBlock);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double vibrato = vibrato_rad * dsp::SmoothRise(t - 0.25, 0.5);  // delayed vibrato
    const double theta = kTwoPi * hz * t + vibrato * std::sin(kTwoPi * kVibratoHz * t);
    double tone = 0;
    for (std::size_t h = 0; h < std::size(kHarmonics); ++h) {
      tone += kHarmonics[h] * std::sin(static_cast<double>(h + 1) * theta);
    }
    const double chiff = t < 0.4 ? 2.5 * std::exp(-t / 0.05) * (1.0 - t / 0.4) : 0.0;
    const double air_level = p["breath"] * (1.0 + chiff);
    signal[i] = (tone + air_level * breath[i % kBlock]) * dsp::SmoothRise(t, p["attack"]);
  }
  return {std::move(signal), kRate, hz, loop_start};
}

Rendered Bass(const Params& p) {
  constexpr double kRate = 16000;
  constexpr std::size_t kBlock = 16000;
  constexpr int kCycles = 131;  // ~C3
  static constexpr double kHarmonics[] = {1.0, 0.42, 0.16, 0.07, 0.03};
  const double hz = CycleHz(kCycles, kRate, kBlock);
  const double drive = p["drive"];
  const std::size_t loop_start = kBlock;
  std::vector<double> signal(2 * loop_start + kBlock);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double theta = kTwoPi * hz * t;
    double x = 0;
    for (std::size_t h = 0; h < std::size(kHarmonics); ++h) x += kHarmonics[h] * std::sin(static_cast<double>(h + 1) * theta);
    // A finger's brighter first moment, gone long before the loop.
    if (t < 0.4) {
      const double env = p["click"] * std::exp(-t / 0.035) * (1.0 - t / 0.4);
      for (int h = 2; h <= 12; ++h) x += env / h * std::sin(h * theta + 0.3 * h);
    }
    signal[i] = std::tanh(drive * x) / std::tanh(drive) * dsp::SmoothRise(t, 0.004);
  }
  return {std::move(signal), kRate, hz, loop_start};
}

Rendered Pluck(const Params& p) {
  // Karplus-Strong: a delay line of noise, averaged a little on every pass.
  constexpr double kRate = 32000;
  constexpr double kLength_s = 1.0;
  const std::size_t delay = static_cast<std::size_t>(std::lround(kRate / dsp::kMiddleC_hz));
  // Each pass averages a sample with the next, so a period is half a sample short of the line.
  const double hz = kRate / (static_cast<double>(delay) - 0.5);
  const double decay_s = p["decay"];
  if (decay_s <= 0) throw ComposeError("decay must be positive");
  const double loss = std::pow(10.0, -3.0 / (decay_s * hz));  // -60 dB after decay_s
  dsp::Noise noise(p.Seed());
  // A finger, not a plectrum: the excitation is soft, so the note is round and its first
  // moment no sharper than what follows (it then stands out in the mix at a lower peak).
  std::vector<double> line(delay);
  dsp::Biquad soften = dsp::Biquad::LowPass(kRate, 800 + 4000 * p["bright"], 0.7);
  dsp::Biquad soften_2 = dsp::Biquad::LowPass(kRate, 800 + 4000 * p["bright"], 0.7);
  for (int warm = 0; warm < 64; ++warm) soften_2.Process(soften.Process(noise.Next()));
  for (double& x : line) x = soften_2.Process(soften.Process(noise.Next()));
  // Pluck a fifth of the way along the string: a comb on the excitation.
  std::vector<double> plucked(delay);
  const std::size_t position = delay / 5;
  for (std::size_t i = 0; i < delay; ++i) plucked[i] = line[i] - (i >= position ? line[i - position] : 0.0);
  line = plucked;

  std::vector<double> signal(static_cast<std::size_t>(kLength_s * kRate));
  dsp::Biquad body = dsp::Biquad::BandPass(kRate, 420, 2.5);
  dsp::Biquad no_rumble = dsp::Biquad::HighPass(kRate, 70, 0.7);  // the soft excitation's DC
  std::size_t at = 0;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const std::size_t next = (at + 1) % delay;
    const double y = line[at];
    line[at] = loss * 0.5 * (line[at] + line[next]);
    at = next;
    signal[i] = no_rumble.Process(y + p["body"] * body.Process(y));
  }
  dsp::FadeTail(signal, kRate, 0.05);
  return {std::move(signal), kRate, hz, std::nullopt};
}

}  // namespace compose

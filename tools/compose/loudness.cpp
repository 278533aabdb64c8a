// SPDX-License-Identifier: GPL-2.0-or-later
#include "loudness.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace check {
namespace {

// Measures loudness by feeding a stretch of interleaved float audio to a libebur128 state that
// lives for one call. Frames turns seconds into a frame range inside the audio, and both measuring
// functions read only that range. Where the library gives no finite loudness, -200 stands in, so
// that callers can go on calculating with the result.
struct Free {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, Free>;

// libebur128's silence (-HUGE_VAL) as a plain number.
double Finite(double lufs) { return std::isfinite(lufs) ? lufs : -200.0; }

// Times are cut to whole frames and clamped to the audio. A start below zero becomes 0, and an end
// before the start gives an empty range.
std::pair<std::size_t, std::size_t> Frames(const Audio& audio, double from_s, double to_s) {
  const auto frames = audio.samples.size() / static_cast<std::size_t>(audio.channels);
  const auto at = [&](double s) { return std::min(frames, static_cast<std::size_t>(std::max(0.0, s) * audio.rate_hz)); };
  return {at(from_s), std::max(at(from_s), at(to_s))};
}

}  // namespace

Loudness MeasureLoudness(const Audio& audio, double from_s, double to_s) {
  const auto channels = static_cast<unsigned>(audio.channels);
  State state(ebur128_init(channels, static_cast<unsigned long>(audio.rate_hz),
                           EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
  Loudness loudness;
  if (!state) return loudness;
  const auto [first, last] = Frames(audio, from_s, to_s);
  ebur128_add_frames_float(state.get(), audio.samples.data() + first * channels, last - first);
  double value = 0;
  if (ebur128_loudness_global(state.get(), &value) == EBUR128_SUCCESS) loudness.integrated_lufs = Finite(value);
  if (ebur128_loudness_range(state.get(), &value) == EBUR128_SUCCESS) loudness.range_lu = value;
  // The library gives each channel's peak as a linear factor; the highest counts. A peak of 0.5
  // comes out at about -6 dB.
  double peak = 0;
  for (unsigned c = 0; c < channels; ++c) {
    if (ebur128_true_peak(state.get(), c, &value) == EBUR128_SUCCESS) peak = std::max(peak, value);
  }
  loudness.true_peak_dbtp = peak > 0 ? 20 * std::log10(peak) : -200.0;
  return loudness;
}

std::vector<double> MomentaryLufs(const Audio& audio, double from_s, double to_s) {
  const auto channels = static_cast<unsigned>(audio.channels);
  State state(ebur128_init(channels, static_cast<unsigned long>(audio.rate_hz), EBUR128_MODE_M));
  std::vector<double> blocks;
  if (!state) return blocks;
  // Start 300 ms early so that the first value is a whole 400 ms window.
  const auto [first, last] = Frames(audio, from_s - 0.3, to_s);
  const auto [start, unused] = Frames(audio, from_s, to_s);
  static_cast<void>(unused);
  // Fills the window with the lead-in without recording a value. Near the start of the audio the
  // lead-in is shorter, or missing.
  ebur128_add_frames_float(state.get(), audio.samples.data() + first * channels, start - first);
  const auto step = static_cast<std::size_t>(audio.rate_hz / 10);
  // Only whole steps are measured, so a remainder under 100 ms at the end gives no value.
  for (std::size_t at = start; at + step <= last; at += step) {
    ebur128_add_frames_float(state.get(), audio.samples.data() + at * channels, step);
    double value = 0;
    blocks.push_back(ebur128_loudness_momentary(state.get(), &value) == EBUR128_SUCCESS ? Finite(value) : -200.0);
  }
  return blocks;
}

double PowerMeanLufs(std::span<const double> lufs) {
  if (lufs.empty()) return -200;
  double power = 0;
  // Decibels must be turned into powers before averaging: -10 and -20 give 0.1 and 0.01, whose
  // mean 0.055 is about -12.6, not -15.
  for (double l : lufs) power += std::pow(10.0, l / 10.0);
  power /= static_cast<double>(lufs.size());
  return power > 0 ? 10 * std::log10(power) : -200.0;
}

}  // namespace check

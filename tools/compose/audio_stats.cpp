// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio_stats.hpp"

#include <algorithm>
#include <cmath>

namespace check {
namespace {

// An amplitude ratio of 0.5 gives about -6.02 dB; zero has no finite logarithm, so it takes the
// -200 floor that Levels also starts from.
double Db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -200.0; }

}  // namespace

double WindowRmsDbfs(const Audio& audio, double from_s, double length_s) {
  const auto frames = audio.samples.size() / static_cast<std::size_t>(audio.channels);
  // Both ends are clamped to the frames that exist, so a window reaching outside the audio is
  // averaged over its overlap alone.
  const auto first = std::min(frames, static_cast<std::size_t>(std::max(0.0, from_s) * audio.rate_hz));
  const auto last = std::min(frames, static_cast<std::size_t>(std::max(0.0, from_s + length_s) * audio.rate_hz));
  double sum = 0;
  const auto channels = static_cast<std::size_t>(audio.channels);
  for (std::size_t i = first * channels; i < last * channels; ++i) sum += double{audio.samples[i]} * audio.samples[i];
  const auto count = (last - first) * channels;
  // A window with no overlap reads as -200 instead of dividing by zero.
  return count ? Db(std::sqrt(sum / static_cast<double>(count))) : -200.0;
}

Levels Measure(const Audio& audio) {
  Levels levels;
  double peak = 0;
  double sum = 0;
  for (float x : audio.samples) {
    peak = std::max(peak, double{std::abs(x)});
    sum += double{x} * x;
  }
  levels.peak_dbfs = Db(peak);
  if (!audio.samples.empty()) levels.rms_dbfs = Db(std::sqrt(sum / static_cast<double>(audio.samples.size())));

  // Samples in 10 ms across all channels: 44100 Hz stereo gives 441 * 2 = 882.
  const auto window = static_cast<std::size_t>(audio.rate_hz / 100) * static_cast<std::size_t>(audio.channels);
  const double threshold = std::pow(10.0, -60.0 / 20.0);
  std::size_t run = 0, longest = 0;
  // Windows don't overlap, and a tail shorter than one window is left out of the silence count.
  for (std::size_t start = 0; start + window <= audio.samples.size(); start += window) {
    double window_sum = 0;
    for (std::size_t i = start; i < start + window; ++i) window_sum += double{audio.samples[i]} * audio.samples[i];
    const bool silent = std::sqrt(window_sum / static_cast<double>(window)) < threshold;
    // One louder window ends the run, so separate quiet stretches don't add up.
    run = silent ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  levels.longest_silence_s = static_cast<double>(longest) * 0.01;
  return levels;
}

}  // namespace check

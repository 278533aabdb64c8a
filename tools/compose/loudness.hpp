// SPDX-License-Identifier: GPL-2.0-or-later
// EBU R 128 loudness of a stretch of audio, by libebur128.
#pragma once

#include <span>
#include <vector>

#include "audio_stats.hpp"

namespace check {

struct Loudness {
  double integrated_lufs = -200;
  double range_lu = 0;
  double true_peak_dbtp = -200;
};

// The frames from `from_s` to `to_s`.
Loudness MeasureLoudness(const Audio& audio, double from_s, double to_s);

// Momentary loudness (400 ms) every 100 ms from `from_s` to `to_s`: value i covers the
// 400 ms that end at from_s + (i + 1) * 0.1 s. Silence is -200.
std::vector<double> MomentaryLufs(const Audio& audio, double from_s, double to_s);

// The loudness of the blocks together: their powers averaged.
double PowerMeanLufs(std::span<const double> lufs);

}  // namespace check

// SPDX-License-Identifier: GPL-2.0-or-later
// How much a tune comes back to itself: chroma (energy per pitch class) in frames, and the
// share of stretches that another stretch, well away, matches.
#pragma once

#include <array>
#include <vector>

#include "audio_stats.hpp"

namespace check {

using Chroma = std::array<double, 12>;  // C, C#, ..., B; unit length (all zero in silence)

// Chroma of the frames of `frame_s` from `from_s` to `to_s`: each frame's spectrum (Hann
// window, FFTW) from 80 Hz to 5 kHz, every bin's power added to its nearest pitch class.
std::vector<Chroma> ChromaFrames(const Audio& audio, double from_s, double to_s, double frame_s);

struct Repetition {
  int stretches = 0;
  int matched = 0;            // stretches with a match far enough away
  std::vector<bool> matches;  // each stretch's, by its first frame
  double Share() const { return stretches ? static_cast<double>(matched) / stretches : 0.0; }
};

// A stretch of `length` frames matches another when their frames' cosines, frame by frame,
// average `threshold` or more; the other must start at least `min_distance` frames away.
Repetition FindRepetition(const std::vector<Chroma>& frames, int length, int min_distance, double threshold);

}  // namespace check

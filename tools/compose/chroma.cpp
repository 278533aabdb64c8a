// SPDX-License-Identifier: GPL-2.0-or-later
#include "chroma.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace check {
namespace {

// Turns audio into one pitch-class profile per time frame, then counts how many stretches of
// frames come back elsewhere. ChromaFrames prepares the transform, the bin-to-pitch-class table
// and the window once and reuses them for each frame. Its profiles have unit length, which
// FindRepetition relies on when it takes plain dot products as cosines.
constexpr double kLowest_hz = 80;
constexpr double kHighest_hz = 5000;

// Lets unique_ptr release FFTW's objects through FFTW's own calls. In ChromaFrames the plan is
// declared after both buffers, so it is destroyed before the memory it refers to.
struct FreePlan {
  void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
struct FreeBuffer {
  void operator()(void* buffer) const { fftw_free(buffer); }
};

// Equals the cosine only because both inputs have unit length. An all-zero frame gives 0 against
// everything.
double Cosine(const Chroma& a, const Chroma& b) {
  double dot = 0;
  for (std::size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i];
  return dot;
}

}  // namespace

std::vector<Chroma> ChromaFrames(const Audio& audio, double from_s, double to_s, double frame_s) {
  const auto length = static_cast<std::size_t>(frame_s * audio.rate_hz);
  std::size_t size = 1;
  while (size < 2 * length) size *= 2;  // zero-padded: finer bins for the low notes
  std::unique_ptr<double, FreeBuffer> input(fftw_alloc_real(size));
  std::unique_ptr<fftw_complex, FreeBuffer> output(fftw_alloc_complex(size / 2 + 1));
  std::unique_ptr<fftw_plan_s, FreePlan> plan(fftw_plan_dft_r2c_1d(static_cast<int>(size), input.get(), output.get(), FFTW_ESTIMATE));

  // The pitch class of every bin in range, or -1.
  std::vector<int> pitch_class(size / 2 + 1, -1);
  for (std::size_t bin = 1; bin < pitch_class.size(); ++bin) {
    const double hz = static_cast<double>(bin) * audio.rate_hz / static_cast<double>(size);
    if (hz < kLowest_hz || hz > kHighest_hz) continue;
    const long semitones_from_a = std::lround(12 * std::log2(hz / 440.0));
    // A is nine semitones above C, so adding 9 makes C class 0. The second modulo is needed
    // because % keeps the sign: 110 Hz is -24 from A, -15 after the shift, -3 after % 12, and 9
    // (A) at the end.
    pitch_class[bin] = static_cast<int>(((semitones_from_a + 9) % 12 + 12) % 12);
  }
  std::vector<double> window(length);
  for (std::size_t i = 0; i < length; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
  }

  const auto channels = static_cast<std::size_t>(audio.channels);
  const std::size_t frames = audio.samples.size() / channels;
  std::vector<Chroma> chroma;
  // The small tolerance keeps a last frame that ends exactly at to_s from being lost to rounding
  // in the repeated additions.
  for (double start_s = from_s; start_s + frame_s <= to_s + 1e-9; start_s += frame_s) {
    const auto first = static_cast<std::size_t>(std::max(0.0, start_s) * audio.rate_hz);
    if (first + length > frames) break;
    std::fill(input.get(), input.get() + size, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
      double mono = 0;
      for (std::size_t c = 0; c < channels; ++c) mono += audio.samples[(first + i) * channels + c];
      input.get()[i] = window[i] * mono / static_cast<double>(channels);
    }
    fftw_execute(plan.get());
    Chroma frame{};
    for (std::size_t bin = 0; bin < pitch_class.size(); ++bin) {
      if (pitch_class[bin] < 0) continue;
      const double re = output.get()[bin][0], im = output.get()[bin][1];
      frame[static_cast<std::size_t>(pitch_class[bin])] += re * re + im * im;
    }
    double norm = 0;
    for (double x : frame) norm += x * x;
    norm = std::sqrt(norm);
    // Silence stays all zero instead of being divided by almost nothing, so it can't pass as a
    // match at a positive threshold.
    if (norm > 1e-12) {
      for (double& x : frame) x /= norm;
    } else {
      frame = {};
    }
    chroma.push_back(frame);
  }
  return chroma;
}

Repetition FindRepetition(const std::vector<Chroma>& frames, int length, int min_distance, double threshold) {
  Repetition repetition;
  // The number of possible starting frames: 10 frames and a length of 8 give 3. Too few frames
  // return an empty result, whose share is 0.
  const int count = static_cast<int>(frames.size()) - length + 1;
  if (count <= 0) return repetition;
  // Frame-by-frame cosines of every pair, once.
  const auto n = frames.size();
  std::vector<double> cosine(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) cosine[i * n + j] = Cosine(frames[i], frames[j]);
  }
  for (int i = 0; i < count; ++i) {
    ++repetition.stretches;
    repetition.matches.push_back(false);
    for (int j = 0; j < count; ++j) {
      // Starts too close are skipped, since a stretch would otherwise match itself or a neighbour
      // that overlaps it.
      if (std::abs(i - j) < min_distance) continue;
      double sum = 0;
      for (int k = 0; k < length; ++k) sum += cosine[static_cast<std::size_t>(i + k) * n + static_cast<std::size_t>(j + k)];
      if (sum / length >= threshold) {
        ++repetition.matched;
        repetition.matches.back() = true;
        // One match is enough; going on would count the same stretch more than once.
        break;
      }
    }
  }
  return repetition;
}

}  // namespace check

// SPDX-License-Identifier: GPL-2.0-or-later
// Small signal-processing pieces shared by the instrument recipes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace compose::dsp {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kMiddleC_hz = 261.6255653;

// Deterministic white noise in [-1, 1): xorshift64* from a fixed seed.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  double Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t value = state_ * 0x2545F4914F6CDD1Dull;
    return static_cast<double>(value >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }
  double Phase() { return (Next() + 1.0) * std::numbers::pi; }

 private:
  std::uint64_t state_;
};

// Second-order filter (RBJ cookbook forms).
class Biquad {
 public:
  static Biquad LowPass(double rate_hz, double cutoff_hz, double q) { return Make(rate_hz, cutoff_hz, q, Kind::Low); }
  static Biquad HighPass(double rate_hz, double cutoff_hz, double q) { return Make(rate_hz, cutoff_hz, q, Kind::High); }
  static Biquad BandPass(double rate_hz, double centre_hz, double q) { return Make(rate_hz, centre_hz, q, Kind::Band); }

  double Process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  enum class Kind { Low, High, Band };
  static Biquad Make(double rate_hz, double f_hz, double q, Kind kind) {
    const double w = kTwoPi * f_hz / rate_hz;
    const double alpha = std::sin(w) / (2.0 * q);
    const double cw = std::cos(w);
    Biquad f;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::Low: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = b0; break;
      case Kind::High: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = b0; break;
      case Kind::Band: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    const double a0 = 1 + alpha;
    f.b0_ = b0 / a0;
    f.b1_ = b1 / a0;
    f.b2_ = b2 / a0;
    f.a1_ = -2 * cw / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Filters one period of noise as if it repeated forever, so the result loops seamlessly.
template <typename Filter>
std::vector<double> PeriodicFiltered(std::span<const double> period, Filter filter, int warm_passes = 3) {
  for (int pass = 0; pass < warm_passes; ++pass) {
    for (double x : period) filter.Process(x);
  }
  std::vector<double> out;
  out.reserve(period.size());
  for (double x : period) out.push_back(filter.Process(x));
  return out;
}

// Rises from 0 to 1 over `time_s` along a smooth S curve.
inline double SmoothRise(double t_s, double time_s) {
  if (t_s >= time_s) return 1.0;
  if (t_s <= 0) return 0.0;
  const double x = t_s / time_s;
  return x * x * (3.0 - 2.0 * x);
}

// Fades the last `fade_s` seconds of a one-shot to silence.
inline void FadeTail(std::vector<double>& signal, double rate_hz, double fade_s) {
  const auto fade = std::min(signal.size(), static_cast<std::size_t>(fade_s * rate_hz));
  for (std::size_t i = 0; i < fade; ++i) {
    signal[signal.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  }
}

}  // namespace compose::dsp

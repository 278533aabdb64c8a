// SPDX-License-Identifier: GPL-2.0-or-later
// Instrument synthesis: deterministic, in tune, and looped so that both readings of a GDM
// loop (from loop_start, or from twice that) come round without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>

#include "compose/compose_error.hpp"
#include "compose/synth.hpp"

namespace compose {
namespace {

constexpr double kMiddleC_hz = 261.6255653;

InstrumentDef Def(const std::string& kind, std::map<std::string, double> params = {}) {
  return InstrumentDef{kind, kind, 48, std::move(params), 1, std::nullopt};
}

// Power of the sample's signal at `cycles_per_frame` (Goertzel).
double PowerAt(std::span<const std::int16_t> pcm, double cycles_per_frame) {
  const double k = 2 * std::cos(2 * std::numbers::pi * cycles_per_frame);
  double s1 = 0, s2 = 0;
  for (std::int16_t x : pcm) {
    const double s = x + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// How far, in cents, the strongest partial near `hz` lies from it when the sample plays C-4.
int CentsOff(const Sample& sample, double hz, double from_s, double length_s) {
  const auto from = static_cast<std::size_t>(from_s * sample.c4_hz);
  const auto count = static_cast<std::size_t>(length_s * sample.c4_hz);
  const std::span<const std::int16_t> window(sample.pcm.data() + from, std::min(count, sample.pcm.size() - from));
  int best = 0;
  double best_power = -1;
  for (int cents = -60; cents <= 60; ++cents) {
    const double power = PowerAt(window, hz * std::pow(2.0, cents / 1200.0) / sample.c4_hz);
    if (power > best_power) {
      best_power = power;
      best = cents;
    }
  }
  return best;
}

TEST(Synth, PitchedInstrumentsSoundTheirNoteAtMiddleC) {
  struct Case {
    const char* kind;
    double partial_hz;  // the partial to find when the sample plays C-4
    double from_s;
    std::map<std::string, double> params;
  };
  // One string voice, as the ensemble spreads around the note; the timpani once its head
  // has settled; the pluck from its start.
  for (const Case& c : {Case{"strings", kMiddleC_hz, 1.0, {{"voices", 1}}}, Case{"breath", kMiddleC_hz, 1.0, {}},
                        Case{"bass", kMiddleC_hz, 1.0, {}}, Case{"pluck", kMiddleC_hz, 0.0, {}},
                        Case{"timpani", kMiddleC_hz, 0.3, {}}}) {
    const Sample sample = Synthesize(Def(c.kind, c.params));
    EXPECT_LE(std::abs(CentsOff(sample, c.partial_hz, c.from_s, 0.25)), 3) << c.kind;
  }
}

TEST(Synth, SustainedInstrumentsLoopSeamlesslyFromEitherLoopStart) {
  for (const char* kind : {"strings", "breath", "bass"}) {
    const Sample sample = Synthesize(Def(kind));
    ASSERT_TRUE(sample.loop_start) << kind;
    const std::size_t start = *sample.loop_start, length = sample.pcm.size();
    ASSERT_GT(length, 2 * start) << kind;
    // Periodic from loop_start with the shorter loop's length, which divides the longer.
    const std::size_t period = length - 2 * start;
    EXPECT_EQ(start % period, 0u) << kind;
    int worst = 0;
    for (std::size_t i = start; i + period < length; ++i) {
      worst = std::max(worst, std::abs(sample.pcm[i] - sample.pcm[i + period]));
    }
    EXPECT_LE(worst, 2) << kind;
  }
}

TEST(Synth, OneShotsDecayToSilenceAndAreNotLooped) {
  for (const char* kind : {"pluck", "timpani", "snare", "hat", "hiss", "kick"}) {
    const Sample sample = Synthesize(Def(kind));
    EXPECT_FALSE(sample.loop_start) << kind;
    EXPECT_EQ(sample.pcm.back(), 0) << kind;
    int peak = 0;
    for (std::int16_t x : sample.pcm) peak = std::max(peak, std::abs(int{x}));
    EXPECT_GT(peak, 30000) << kind;  // scaled to nearly full 16 bits
  }
}

TEST(Synth, SameScoreSameSoundOtherSeedOtherNoise) {
  EXPECT_EQ(Synthesize(Def("snare")).pcm, Synthesize(Def("snare")).pcm);
  EXPECT_NE(Synthesize(Def("snare")).pcm, Synthesize(Def("snare", {{"seed", 5}})).pcm);
  EXPECT_EQ(Synthesize(Def("strings")).pcm, Synthesize(Def("strings")).pcm);
}

TEST(Synth, RefusesUnknownKindsAndSettings) {
  EXPECT_THROW(Synthesize(Def("kazoo")), ComposeError);
  EXPECT_THROW(Synthesize(Def("hat", {{"attack", 1}})), ComposeError);
  EXPECT_THROW(Synthesize(Def("pluck", {{"decay", 0}})), ComposeError);
  EXPECT_THROW(Synthesize(Def("strings", {{"voices", 0}})), ComposeError);
}

}  // namespace
}  // namespace compose

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/stretched_music.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

using platform::AudioFormat;
using platform::hosts::StretchedMusic;

// Runs a tone through StretchedMusic and checks that its length changes with the speed while its
// pitch does not. Tone makes the wave, StretchInPieces feeds it through one retrace at a time, and
// CrossingsPerSecond reads the pitch back from the result. The stretcher holds some input between
// calls, so the output comes out a little short, and clearing it or changing the speed has to drop
// that remainder.
constexpr int kRateHz = 44'100;
constexpr double kToneHz = 440;
// Exactly 630, with no remainder.
constexpr std::size_t kRetraceFrames = kRateHz / 70;

// `seconds` of a 440 Hz tone in every channel.
std::vector<std::int16_t> Tone(int channels, double seconds) {
  std::vector<std::int16_t> samples;
  const auto frames = static_cast<std::size_t>(seconds * kRateHz);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double value = 12'000 * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(frame) / kRateHz);
    for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>(value));
  }
  return samples;
}

// Fed a retrace's worth at a time, as the run hands the music over.
std::vector<std::int16_t> StretchInPieces(StretchedMusic& music, std::span<const std::int16_t> samples, int channels) {
  std::vector<std::int16_t> out;
  // 630 frames times the channel count, so a cut never splits a frame; the last piece may be
  // shorter.
  const std::size_t piece = kRetraceFrames * static_cast<std::size_t>(channels);
  for (std::size_t at = 0; at < samples.size(); at += piece) {
    const std::span<const std::int16_t> stretched = music.Stretch(samples.subspan(at, std::min(piece, samples.size() - at)));
    // Copied out before the next call, since the span does not own its samples.
    out.insert(out.end(), stretched.begin(), stretched.end());
  }
  return out;
}

// Sign changes a second in the first channel: twice the pitch of a pure tone.
double CrossingsPerSecond(std::span<const std::int16_t> samples, int channels) {
  int crossings = 0;
  const auto step = static_cast<std::size_t>(channels);
  // Zero counts as not negative, so a wave that only touches zero from above adds no crossing.
  for (std::size_t i = step; i < samples.size(); i += step) crossings += (samples[i - step] < 0) != (samples[i] < 0);
  return crossings * static_cast<double>(kRateHz) / static_cast<double>(samples.size() / step);
}

struct SpeedCase {
  double speed;
  int channels;
};

class StretchedMusicAt : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(StretchedMusicAt, KeepsThePitchAndLastsAsLongAsTheRunInWallTime) {
  const auto [speed, channels] = GetParam();
  StretchedMusic music(AudioFormat{kRateHz, channels});
  music.SetSpeed(speed);
  const std::vector<std::int16_t> tone = Tone(channels, 4);
  const std::vector<std::int16_t> stretched = StretchInPieces(music, tone, channels);
  // The size counts samples, so it is divided by the channels first: 4 s are 176,400 frames, which
  // become 88,200 at twice the speed and 352,800 at half.
  const double expected_frames = static_cast<double>(tone.size()) / channels / speed;
  // Short only by what the stretcher still holds, a fraction of a second.
  EXPECT_NEAR(static_cast<double>(stretched.size()) / channels, expected_frames, 0.05 * expected_frames);
  // Past the fade-in.
  const std::span<const std::int16_t> settled = std::span(stretched).subspan(static_cast<std::size_t>(kRateHz / 10 * channels));
  // 880 a second, give or take 26. Merely playing the samples faster or slower would give 1,760 at
  // twice the speed and 440 at half.
  EXPECT_NEAR(CrossingsPerSecond(settled, channels), 2 * kToneHz, 0.03 * 2 * kToneHz);
}

INSTANTIATE_TEST_SUITE_P(Speeds, StretchedMusicAt,
                         ::testing::Values(SpeedCase{0.5, 1}, SpeedCase{0.5, 2}, SpeedCase{2, 1}, SpeedCase{2, 2}),
                         [](const ::testing::TestParamInfo<SpeedCase>& param) {
                           // GoogleTest takes only letters, digits and underscores here, and the
                           // names must differ, as TwiceStereo and HalfMono do.
                           return std::string(param.param.speed < 1 ? "Half" : "Twice") +
                                  (param.param.channels == 1 ? "Mono" : "Stereo");
                         });

// What went in before a pause, a seek or another speed is never heard after it.
TEST(StretchedMusic, ClearAndAnotherSpeedDropWhatItHeld) {
  for (const bool by_speed : {false, true}) {
    SCOPED_TRACE(by_speed ? "another speed" : "clear");
    StretchedMusic music(AudioFormat{kRateHz, 2});
    music.SetSpeed(2);
    // The output is not needed; what matters is the tone still held inside.
    StretchInPieces(music, Tone(2, 1), 2);
    if (by_speed) {
      music.SetSpeed(0.5);
    } else {
      music.Clear();
    }
    const std::vector<std::int16_t> silence(kRateHz * 2, 0);
    const std::vector<std::int16_t> after = StretchInPieces(music, silence, 2);
    // all_of is true of an empty range, so without this check a stretcher that gave nothing would
    // pass.
    EXPECT_FALSE(after.empty());
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t sample) { return sample == 0; }));
  }
}

TEST(StretchedMusic, StretchesFromHalfToTwiceTheSpeedOnly) {
  // Both ends, 0.5 and 2, belong to the range.
  EXPECT_FALSE(StretchedMusic::Stretches(0.25));
  EXPECT_TRUE(StretchedMusic::Stretches(0.5));
  EXPECT_TRUE(StretchedMusic::Stretches(2));
  EXPECT_FALSE(StretchedMusic::Stretches(4));
  EXPECT_FALSE(StretchedMusic::Stretches(0));
}

}  // namespace

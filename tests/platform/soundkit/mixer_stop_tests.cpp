// SPDX-License-Identifier: GPL-2.0-or-later
// When the mixer stops while the song sounds, it gives the output a short ramp down to
// silence instead of cutting the mix off mid-wave.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/soundkit/mixer.hpp"
#include "support/module_fixtures.hpp"

namespace {

using platform::soundkit::MixFormat;
using platform::soundkit::Mixer;

enum class StopBy { Halt, Stop, Release };

struct Playing {
  explicit Playing(const MixFormat& card, bool play = true) : format(card) {
    mixer.SetCard("Test card", format, std::vector<std::byte>(2048));
    sound_fixtures::Bytes module = sound_fixtures::TinyMod();
    EXPECT_EQ(mixer.LoadModule([&](xmp_context context) {
      return static_cast<std::int16_t>(xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())));
    }), 0);
    EXPECT_EQ(mixer.Start(4), format.rate_hz);
    if (play) mixer.Play();
  }
  std::vector<std::int16_t> Render(std::size_t frames) {
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(format.channels));
    mixer.Render(out);
    return out;
  }
  std::size_t RampFrames() const { return static_cast<std::size_t>(format.rate_hz) * Mixer::kStopRamp_ms / 1000; }

  MixFormat format;
  Mixer mixer;
};

int Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

TEST(MixerStop, RampsTheLastMillisecondsToSilence) {
  for (const MixFormat& format : {MixFormat{45'000, 2, 16}, MixFormat{22'000, 1, 8}}) {
    for (StopBy stop : {StopBy::Halt, StopBy::Stop, StopBy::Release}) {
      SCOPED_TRACE(testing::Message() << format.rate_hz << " Hz, " << format.bits << " bits, stop " << int(stop));
      Playing playing(format);
      const int full = Peak(playing.Render(2000), 0, 2000 * static_cast<std::size_t>(format.channels));
      ASSERT_GT(full, 1000);
      switch (stop) {
        case StopBy::Halt: playing.mixer.Halt(); break;
        case StopBy::Stop: playing.mixer.Stop(); break;
        case StopBy::Release: playing.mixer.Release(); break;
      }
      const std::size_t ramp = playing.RampFrames();
      const std::size_t channels = static_cast<std::size_t>(format.channels);
      const std::vector<std::int16_t> after = playing.Render(3 * ramp);
      // The music goes on at first, each quarter of the ramp below the one before, and
      // the ramp's end is silence, as is everything after it.
      EXPECT_GT(Peak(after, 0, ramp / 4 * channels), full / 2);
      for (std::size_t quarter = 1; quarter < 4; ++quarter) {
        const int bound = full * static_cast<int>(4 - quarter) / 4 + 256;
        EXPECT_LE(Peak(after, quarter * ramp / 4 * channels, (quarter + 1) * ramp / 4 * channels), bound) << quarter;
      }
      EXPECT_EQ(Peak(after, (ramp - 1) * channels, after.size()), 0);
    }
  }
}

TEST(MixerStop, TheRampComesOnceAndNotWhenNothingSounded) {
  Playing playing(MixFormat{45'000, 2, 16});
  playing.Render(500);
  playing.mixer.Stop();
  playing.Render(4 * playing.RampFrames());
  playing.mixer.Release();  // already silent: nothing more to ramp
  const std::vector<std::int16_t> later = playing.Render(playing.RampFrames());
  EXPECT_EQ(Peak(later, 0, later.size()), 0);

  // Started but never played: there is nothing to fade. Halted, then stopped: one fade only.
  Playing quiet(MixFormat{45'000, 2, 16}, false);
  quiet.mixer.Stop();
  Playing halted(MixFormat{45'000, 2, 16});
  halted.Render(500);
  halted.mixer.Halt();
  halted.mixer.Stop();
  halted.mixer.Release();
  EXPECT_EQ(halted.mixer.OwedFrames(), halted.RampFrames());
  EXPECT_GT(Peak(halted.Render(halted.RampFrames()), 0, 2 * halted.RampFrames()), 0);
  EXPECT_EQ(halted.mixer.OwedFrames(), 0u);
  EXPECT_EQ(Peak(halted.Render(halted.RampFrames()), 0, 2 * halted.RampFrames()), 0);
  const std::vector<std::int16_t> silence = quiet.Render(quiet.RampFrames());
  EXPECT_EQ(Peak(silence, 0, silence.size()), 0);
}

TEST(MixerStop, PlayingAgainDropsTheRampForTheSong) {
  Playing playing(MixFormat{45'000, 2, 16});
  playing.Render(500);
  playing.mixer.Stop();
  ASSERT_EQ(playing.mixer.Start(4), 45'000);
  playing.mixer.Play();
  const std::vector<std::int16_t> resumed = playing.Render(4 * playing.RampFrames());
  // The song itself, at full level to the end: no fade mixed in.
  const std::size_t size = resumed.size();
  EXPECT_GT(Peak(resumed, size - size / 4, size), 1000);
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Frames that nobody hears are skipped, not mixed; whatever the mixer renders after them is,
// sample for sample, what a mix that rendered every frame gives at the same place: the song,
// the song after the tune loops, and the fade after a stop.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "platform/soundkit/mixer.hpp"
#include "support/case_name.hpp"

namespace {

using platform::soundkit::MixFormat;
using platform::soundkit::Mixer;
using Samples = std::vector<std::int16_t>;

constexpr std::size_t kCallFrames = 630;  // about what a retrace asks for at 44.1 kHz

std::vector<char> Tune() {
  std::ifstream file(std::filesystem::path(SL_DATA_DIR) / "ORCHSTM.GDM", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

enum class Heard { Yes, No };

// Our tune on a card, playing from its start.
class Song {
 public:
  Song(const MixFormat& format, const std::vector<char>& tune) : format_(format), tune_(tune) {
    mixer.SetCard("Test card", format, std::vector<std::byte>(4096));
    Load();
    Play();
  }
  void Load() {
    EXPECT_EQ(mixer.LoadModule([&](xmp_context context) {
      return static_cast<std::int16_t>(xmp_load_module_from_memory(context, tune_.data(), static_cast<long>(tune_.size())));
    }), 0);
  }
  void Play() {
    EXPECT_EQ(mixer.Start(32), format_.rate_hz);
    mixer.Play();
  }
  // `frames` frames, in calls of the size a retrace asks for: the mix, or skipped (none).
  Samples Pass(std::size_t frames, Heard heard) {
    Samples mix;
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    for (std::size_t left = frames; left > 0;) {
      const std::size_t count = std::min(left, kCallFrames);
      if (heard == Heard::Yes) {
        mix.resize(mix.size() + count * channels);
        mixer.Render(std::span(mix).last(count * channels));
      } else {
        mixer.Skip(count);
      }
      left -= count;
    }
    return mix;
  }
  std::size_t Frames(double seconds) const { return static_cast<std::size_t>(seconds * format_.rate_hz); }
  std::size_t FadeFrames() const { return static_cast<std::size_t>(format_.rate_hz) * Mixer::kStopRamp_ms / 1000; }

  Mixer mixer;

 private:
  MixFormat format_;
  const std::vector<char>& tune_;
};

// The first sample that differs, so that a failure says where.
std::ptrdiff_t FirstDifference(const Samples& got, const Samples& expected) {
  if (got.size() != expected.size()) return -1;
  const auto [at, _] = std::mismatch(got.begin(), got.end(), expected.begin());
  return at == got.end() ? std::ptrdiff_t{-2} : at - got.begin();
}
constexpr std::ptrdiff_t kSame = -2;

class TuneTest {
 protected:
  void SetUpTune() {
    tune_ = Tune();
    ASSERT_FALSE(tune_.empty()) << "the tune has not been built";
  }
  std::vector<char> tune_;
};

const MixFormat kSb16{44'100, 2, 16};
const MixFormat kSbPro{22'000, 2, 8};
const MixFormat kSb1{22'000, 1, 8};

struct SkipCase {
  const char* what;
  MixFormat format;
  double skipped_s;
};
void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.what; }

class AfterSkippedFrames : public TuneTest, public ::testing::TestWithParam<SkipCase> {
 protected:
  void SetUp() override { SetUpTune(); }
};

TEST_P(AfterSkippedFrames, TheMixIsThatOfAnUnbrokenOne) {
  const SkipCase& c = GetParam();
  Song unbroken(c.format, tune_);
  Song skipping(c.format, tune_);
  const std::size_t skipped = skipping.Frames(c.skipped_s);
  const std::size_t compared = skipping.Frames(2.0);
  unbroken.Pass(skipped, Heard::Yes);
  skipping.Pass(skipped, Heard::No);
  const Samples expected = unbroken.Pass(compared, Heard::Yes);
  ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 1000) << "the song sounds there";
  EXPECT_EQ(FirstDifference(skipping.Pass(compared, Heard::Yes), expected), kSame);
}

// XmpPlayer plays the last XMP_MAX_FRAMESIZE skipped frames (1.1 s at 44.1 kHz, 2.2 s at
// 22 kHz) at full volume, the rest muted: skips inside that tail and beyond it.
INSTANTIATE_TEST_SUITE_P(
    Mixer, AfterSkippedFrames,
    ::testing::Values(SkipCase{"a few milliseconds at 44 kHz", kSb16, 0.005},
                      SkipCase{"just past the full volume tail at 44 kHz", kSb16, 1.5},
                      SkipCase{"twenty seconds at 44 kHz", kSb16, 20.25},
                      SkipCase{"past the tune's loop at 44 kHz", kSb16, 140.0},
                      SkipCase{"inside the full volume tail at 22 kHz 8 bits", kSbPro, 1.5},
                      SkipCase{"twenty seconds at 22 kHz 8 bits", kSbPro, 20.25},
                      SkipCase{"twenty seconds at 22 kHz mono", kSb1, 20.25}),
    testing_support::NamedByWhat{});

enum class Ending { Halt, Stop, Release, ReleaseThenLoadAgain, StopThenStartAgain };

struct FadeCase {
  const char* what;
  Ending ending;
  bool fade_half_skipped;
};
void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.what; }

class AfterASongStoppedUnheard : public TuneTest, public ::testing::TestWithParam<FadeCase> {
 protected:
  void SetUp() override { SetUpTune(); }
  // Ten seconds of the song, the ending, then the fade and the half second after it.
  Samples StopAndListen(Song& song, Heard heard) {
    song.Pass(song.Frames(10.0), heard);
    switch (GetParam().ending) {
      case Ending::Halt: song.mixer.Halt(); break;
      case Ending::Stop: song.mixer.Stop(); break;
      case Ending::Release: song.mixer.Release(); break;
      case Ending::ReleaseThenLoadAgain:
        song.mixer.Release();
        song.Load();
        EXPECT_GT(song.mixer.Start(32), 0);
        break;
      case Ending::StopThenStartAgain:
        song.mixer.Stop();
        EXPECT_GT(song.mixer.Start(32), 0);
        break;
    }
    const std::size_t skipped = GetParam().fade_half_skipped ? song.FadeFrames() / 2 : 0;
    song.Pass(skipped, heard);
    Samples after = song.Pass(song.FadeFrames() - skipped + song.Frames(0.5), Heard::Yes);
    EXPECT_EQ(song.mixer.OwedFrames(), 0u);
    return after;
  }
};

TEST_P(AfterASongStoppedUnheard, TheFadeIsThatOfAnUnbrokenMix) {
  Song unbroken(kSb16, tune_);
  Song skipping(kSb16, tune_);
  const Samples expected = StopAndListen(unbroken, Heard::Yes);
  ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 1000) << "the fade starts loud";
  EXPECT_EQ(FirstDifference(StopAndListen(skipping, Heard::No), expected), kSame);
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, AfterASongStoppedUnheard,
    ::testing::Values(FadeCase{"halted", Ending::Halt, false},
                      FadeCase{"stopped", Ending::Stop, false},
                      FadeCase{"released", Ending::Release, false},
                      FadeCase{"released, half the fade skipped", Ending::Release, true},
                      FadeCase{"released, then the module loaded and started again",
                               Ending::ReleaseThenLoadAgain, false},
                      FadeCase{"stopped, then started again", Ending::StopThenStartAgain, false},
                      FadeCase{"stopped, half the fade skipped, then started again",
                               Ending::StopThenStartAgain, true}),
    testing_support::NamedByWhat{});

class SkippedSong : public TuneTest, public ::testing::Test {
 protected:
  void SetUp() override { SetUpTune(); }
};

// A halted song that plays again goes on after the frames of its fade, heard or not.
TEST_F(SkippedSong, HaltedAndPlayedAgainGoesOnWhereAnUnbrokenOneDoes) {
  Song unbroken(kSb16, tune_);
  Song skipping(kSb16, tune_);
  for (Song* song : {&unbroken, &skipping}) {
    const Heard heard = song == &unbroken ? Heard::Yes : Heard::No;
    song->Pass(song->Frames(5.0), heard);
    song->mixer.Halt();
    song->Pass(song->Frames(0.25), heard);
    song->mixer.Play();
    song->Pass(song->Frames(3.0), heard);
  }
  const Samples expected = unbroken.Pass(unbroken.Frames(1.0), Heard::Yes);
  EXPECT_EQ(FirstDifference(skipping.Pass(skipping.Frames(1.0), Heard::Yes), expected), kSame);
}

// The kit's own way out, as the demo takes it: halt, stop, drop the module, close the card,
// whose stream skips the fade no one hears. Nothing is owed after it, and the card's next song
// starts clean.
TEST_F(SkippedSong, EndsWithNothingOwedWhenTheFadeGoesUnheard) {
  Song song(kSb16, tune_);
  song.Pass(song.Frames(30.0), Heard::No);
  song.mixer.Halt();
  song.mixer.Stop();
  song.mixer.Release();
  ASSERT_EQ(song.mixer.OwedFrames(), song.FadeFrames());
  song.mixer.Skip(song.mixer.OwedFrames());
  EXPECT_EQ(song.mixer.OwedFrames(), 0u);
  const Samples after = song.Pass(song.FadeFrames(), Heard::Yes);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t s) { return s == 0; }));

  Song fresh(kSb16, tune_);
  song.Load();
  song.Play();
  const Samples expected = fresh.Pass(fresh.Frames(0.5), Heard::Yes);
  EXPECT_EQ(FirstDifference(song.Pass(song.Frames(0.5), Heard::Yes), expected), kSame);
}

}  // namespace

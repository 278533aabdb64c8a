// SPDX-License-Identifier: GPL-2.0-or-later
// What the mixer says its song's channels play: the notes of our tune's score as the latest mix
// left them, nothing before the song plays or after it stops, and, for frames that went by
// unmixed, the channels of the last mix marked as behind (asking never mixes).
#include <gtest/gtest.h>
#include <xmp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/soundkit/mixer.hpp"

namespace {

using platform::ChannelState;
using platform::Note;
using platform::soundkit::MixFormat;
using platform::soundkit::Mixer;

// Our tune's channels, in the score's order, and its instruments, numbered from 1.
constexpr std::size_t kViolin = 2, kViola = 3, kCello = 4;
constexpr int kStrings = 2;
constexpr int kTuneChannels = 12;

class MixerView : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream file(std::filesystem::path(SL_DATA_DIR) / "ORCHSTM.GDM", std::ios::binary);
    tune_.assign(std::istreambuf_iterator<char>(file), {});
    mixer_.SetCard("Sound Blaster 16", kFormat, std::vector<std::byte>(4096));
    ASSERT_EQ(mixer_.LoadModule([&](xmp_context context) {
      return static_cast<std::int16_t>(xmp_load_module_from_memory(context, tune_.data(), static_cast<long>(tune_.size())));
    }), 0);
    ASSERT_EQ(mixer_.Start(32), kFormat.rate_hz);
  }
  void Render(std::size_t frames) {
    std::vector<std::int16_t> mix(frames * 2);
    mixer_.Render(mix);
  }

  static constexpr MixFormat kFormat{22'050, 2, 16};
  std::vector<char> tune_;
  Mixer mixer_;
};

TEST_F(MixerView, NamesTheCardAndNoChannelsBeforeTheSongPlays) {
  EXPECT_EQ(mixer_.View().card, "Sound Blaster 16");
  EXPECT_TRUE(mixer_.View().channels.empty());
}

// The intro's first chord: A4, F4 and D4 in the strings (the score's octaves).
TEST_F(MixerView, ShowsTheScoresFirstChordOnceMixed) {
  mixer_.Play();
  Render(2'205);
  const platform::MusicView view = mixer_.View();
  ASSERT_EQ(view.channels.size(), std::size_t{kTuneChannels});
  EXPECT_FALSE(view.behind);
  EXPECT_EQ(view.channels[kViolin].note, (Note{4, 9}));
  EXPECT_EQ(view.channels[kViola].note, (Note{4, 5}));
  EXPECT_EQ(view.channels[kCello].note, (Note{4, 2}));
  EXPECT_EQ(view.channels[kViolin].instrument, kStrings);
  EXPECT_GT(view.channels[kViolin].volume, 0);
  EXPECT_LE(view.channels[kViolin].volume, 64);
  EXPECT_EQ(view.channels[0].note, std::nullopt) << "the lead is silent in the intro";
  EXPECT_EQ(view.channels[0].instrument, 0);
}

TEST_F(MixerView, SkippedFramesLeaveTheLastMixMarkedBehind) {
  mixer_.Play();
  Render(2'205);
  const std::vector<ChannelState> mixed = mixer_.View().channels;
  mixer_.Skip(22'050 * 30);
  const platform::MusicView skipped = mixer_.View();
  EXPECT_TRUE(skipped.behind);
  EXPECT_EQ(skipped.channels, mixed) << "the view moved on without a mix";
  Render(441);
  EXPECT_FALSE(mixer_.View().behind);
}

TEST_F(MixerView, NothingSoundsOnceTheSongStops) {
  mixer_.Play();
  Render(2'205);
  mixer_.Halt();
  EXPECT_TRUE(mixer_.View().channels.empty());
  mixer_.Play();
  Render(2'205);
  mixer_.Stop();
  EXPECT_TRUE(mixer_.View().channels.empty());
}

}  // namespace

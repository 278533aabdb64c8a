// SPDX-License-Identifier: GPL-2.0-or-later
// The tune's notes as it plays: where a phrase comes back, and how much of a theme's pitch
// classes a variation keeps beat for beat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/score.hpp"
#include "compose/tune_notes.hpp"

namespace check {
namespace {

// Two channels; the phrase D E F . A in the lead, then elsewhere whole or in part.
constexpr const char* kScore = R"(speed 6
bpm 125
channel lead
channel low
instrument flute breath
instrument strings strings
part phrase inst=flute step=2
  D5 . E5 F5 . . A5 ^
part up inst=flute step=2
  D6 . E6 F6 . . A6 .
part half inst=flute step=2
  D5 . E4 G5 . . Bb5 .
part moved inst=flute step=2
  . D5 . E5 F5 . . A5
part held inst=strings step=16
  D4 A3
pattern first
  lead: phrase half up
  low:  held
pattern second
  lead: moved
  low:  phrase
order
  theme first
  again second
)";

PlayedTune Tune() { return Follow(compose::ParseScore(kScore), {0, 1}); }

TEST(TuneNotes, FollowsTheOrdersNoteByNoteUntilTheNextNoteOrCut) {
  const PlayedTune tune = Tune();
  ASSERT_EQ(tune.Rows(), 128);
  const std::vector<PlayedNote>& lead = tune.notes[0];
  ASSERT_GE(lead.size(), 4u);
  EXPECT_EQ(lead[0].start, 0);
  EXPECT_EQ(lead[0].end, 4);  // E5
  EXPECT_EQ(lead[3].start, 12);
  EXPECT_EQ(lead[3].end, 14);  // the cut
  EXPECT_EQ(tune.section_of_order, (std::vector<std::string>{"theme", "again"}));
  EXPECT_TRUE(Sounding(tune, 1, 20));
  EXPECT_FALSE(Sounding(tune, 0, 14));
}

TEST(TuneNotes, FindsThePhraseInAnyOctaveAndVoiceAtItsOwnRows) {
  const PlayedTune tune = Tune();
  const std::vector<PhraseNote> phrase = PhraseAt(tune, 0, 0, 16);
  ASSERT_EQ(phrase.size(), 4u);
  // An octave up (row 32), shifted by two rows (64 + 2) and in the other channel (64): all of
  // it. Half the notes wrong (row 16) is not the phrase at three quarters.
  std::vector<std::pair<std::size_t, int>> found;
  for (const Occurrence& o : FindPhrase(tune, phrase, 0.75)) found.emplace_back(o.channel, o.row);
  EXPECT_EQ(found, (std::vector<std::pair<std::size_t, int>>{{0, 0}, {0, 32}, {1, 64}, {0, 66}}));
  EXPECT_EQ(FindPhrase(tune, phrase, 0.5).size(), 5u);
}

TEST(TuneNotes, KeepsPitchClassesBeatForBeat) {
  const PlayedTune tune = Tune();
  const auto theme = BeatPitchClasses(tune, 0, 0, 16);
  // Beat by beat: D; E F; F (held); A.
  EXPECT_EQ(theme, (std::vector<std::vector<int>>{{2}, {4, 5}, {5}, {9}}));
  EXPECT_DOUBLE_EQ(KeptPitchClasses(theme, BeatPitchClasses(tune, 0, 32, 16)), 1.0);
  // D, E (an octave down), then G and Bb: two of the five.
  EXPECT_DOUBLE_EQ(KeptPitchClasses(theme, BeatPitchClasses(tune, 0, 16, 16)), 2.0 / 5.0);
  // Two rows late, every beat's classes straddle the next.
  EXPECT_LT(KeptPitchClasses(theme, BeatPitchClasses(tune, 0, 64, 16)), 1.0);
}

}  // namespace
}  // namespace check

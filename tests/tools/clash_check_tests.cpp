// SPDX-License-Identifier: GPL-2.0-or-later
// The clash check: melody and bass notes against the chord tones sounding with them.
#include <gtest/gtest.h>

#include <string>

#include "compose/arrange.hpp"
#include "compose/clash_check.hpp"
#include "compose/score.hpp"

namespace compose {
namespace {

// One chord tone held by a pad, and one line over or under it.
std::vector<Clash> Check(const std::string& pad, const std::string& line, const std::string& instrument,
                         int step) {
  // The pad's single token fills all 64 rows, so the line's notes are the only thing that moves.
  // At step 2 the line's four tokens fall on rows 0, 2, 4 and 6.
  const std::string text = R"(restart 0
channel line
channel pad
instrument flute breath
instrument low bass
instrument bow strings
instrument tom timpani
part pad inst=bow step=64
  )" + pad + R"(
part line inst=)" + instrument + " step=" + std::to_string(step) + "\n  " + line + R"(
pattern p
  pad: pad
  line: line
order
  all p
)";
  const Score score = ParseScore(text);
  return FindClashes(Arrange(score), score);
}

TEST(ClashCheck, HearsSemitonesSeventhsAndTritonesHeldLongerThanAPassingNote) {
  struct Case {
    const char* what;
    const char* pad;
    const char* line;
    const char* instrument;
    int step;
    std::size_t clashes;
  };
  // Against F4, E5 lies 11 semitones up, F#5 13 and B4 6, while C5 (7) and A4 (4) are consonant.
  // Length and motion decide the rest: E5 for two rows passes between D5 and F5, but not when it
  // leaps on to A5, nor when a rest stretches it to four rows. A single row passes even between
  // leaps.
  const Case cases[] = {
      {"a walking bass that leaps onto a semitone under the chord", "F4", "G2 E2 G2 .", "low", 2, 1},
      {"the same bass on a chord tone", "F4", "G2 A2 G2 .", "low", 2, 0},
      {"a passing note steps in and out", "F4", "D5 E5 F5 .", "flute", 2, 0},
      {"a neighbour note steps out and back", "F4", "F5 E5 F5 .", "flute", 2, 0},
      {"held longer than a passing note", "F4", "D5 E5 . F5", "flute", 2, 1},
      {"a short note left by a leap", "F4", "D5 E5 A5 .", "flute", 2, 1},
      {"a major seventh above", "F4", "E5 . . .", "flute", 4, 1},
      {"a minor ninth above", "F4", "F#5 . . .", "flute", 4, 1},
      {"a tritone", "F4", "B4 . . .", "flute", 4, 1},
      {"a fifth and a third are at ease", "F4", "C5 . A4 .", "flute", 4, 0},
      {"a sixteenth goes by", "F4", "A4 E5 A4 .", "flute", 1, 0},
      {"a clash the score meant", "F4", "E5! . . .", "flute", 4, 0},
      {"a note cut before the chord sounds", "^", "E5 . . .", "flute", 4, 0},
      {"an instrument with no role", "F4", "E2 . . .", "tom", 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.pad, c.line, c.instrument, c.step).size(), c.clashes) << c.what;
  }
}

TEST(ClashCheck, NamesWhereTheClashIs) {
  // E2 is the second token at step 2, so it starts on row 2 and sounds until G2 on row 4.
  const std::vector<Clash> clashes = Check("F4", "G2 E2 G2 .", "low", 2);
  ASSERT_EQ(clashes.size(), 1u);
  EXPECT_EQ(Describe(clashes[0]), "order 0 (p) row 2, line E2 against pad F4 for 2 rows");
}

// A note that rings over the jump back sounds against the restart order's chord.
TEST(ClashCheck, FollowsTheTuneRoundItsLoop) {
  // Within each pattern the line agrees with its chord: C5 is a fifth over F4, and E5 a third over
  // C5. Only E5 carried from q back into p meets F4, 11 semitones below it.
  const std::string text = R"(channel line
channel pad
instrument flute breath
instrument bow strings
part f inst=bow step=64
  F4
part c inst=bow step=64
  C5
part late inst=flute step=16
  . C5 . .
part held inst=flute step=16
  E5 . . .
pattern p
  pad: f
  line: late
pattern q
  pad: c
  line: held
order
  all p q
)";
  // Without a restart line the tune ends after q, so E5 never reaches p's chord.
  const Score once = ParseScore(text);
  EXPECT_TRUE(FindClashes(Arrange(once), once).empty());
  const Score looped = ParseScore("restart 0\n" + text);
  const std::vector<Clash> clashes = FindClashes(Arrange(looped), looped);
  ASSERT_EQ(clashes.size(), 1u);
  // The clash is filed under order 1, where E5 starts, though it is heard in order 0. It lasts 16
  // rows, until the late part's C5 on row 16 replaces E5.
  EXPECT_EQ(clashes[0].order, 1u);
  EXPECT_EQ(clashes[0].rows, 16);
}

}  // namespace
}  // namespace compose

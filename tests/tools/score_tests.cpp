// SPDX-License-Identifier: GPL-2.0-or-later
// The score format and how its parts are laid out on pattern rows.
#include <gtest/gtest.h>

#include <string>

#include "compose/arrange.hpp"
#include "compose/compose_error.hpp"
#include "compose/score.hpp"

namespace compose {
namespace {

constexpr const char* kScore = R"(# a comment line
title "Two Bars"   # a comment after a directive
speed 6
bpm 125
mix 50
restart 1
channel lead pan=3
channel drum pan=12
instrument flute breath volume=40 vibrato=10
instrument bang snare
part tune inst=flute step=4
  C#4 . Bbv20 .  # the last-but-one is not a note
)";

Score ParseWithTune(const std::string& tune_line, const std::string& rest = "") {
  return ParseScore(std::string(kScore).replace(std::string(kScore).find("  C#4"), std::string::npos,
                                               tune_line + "\n" + rest));
}

constexpr const char* kRest = R"(part beat inst=bang step=8 key=D2
  x . xv30:A02 ^
pattern one
  lead: tune tune+12@50>6
  drum: beat*2
pattern two
  drum: beat
order
  start one
  end   two
)";

TEST(ScoreParser, ReadsDirectivesInstrumentsPartsPatternsAndOrder) {
  const Score score = ParseWithTune("  C#4 . Bb3v20 . | E4:401 ^ .v12 x", kRest);
  EXPECT_EQ(score.title, "Two Bars");
  EXPECT_EQ(score.mix_percent, 50);
  EXPECT_EQ(score.restart, 1);
  ASSERT_EQ(score.channels.size(), 2u);
  EXPECT_EQ(score.channels[1].name, "drum");
  EXPECT_EQ(score.channels[1].pan, 12);
  ASSERT_EQ(score.instruments.size(), 2u);
  EXPECT_EQ(score.instruments[0].kind, "breath");
  EXPECT_EQ(score.instruments[0].volume, 40);
  EXPECT_EQ(score.instruments[0].params.at("vibrato"), 10);
  EXPECT_EQ(score.instruments[1].volume, 64);

  const PartDef& tune = score.parts[0];
  ASSERT_EQ(tune.tokens.size(), 8u);  // the bar line is not a step
  EXPECT_EQ(tune.Rows(), 32);
  EXPECT_EQ(tune.tokens[0].kind, TokenKind::Note);
  EXPECT_EQ(tune.tokens[0].pitch, (Pitch{4, 1}));
  EXPECT_EQ(tune.tokens[1].kind, TokenKind::Rest);
  EXPECT_EQ(tune.tokens[2].volume, 20);
  EXPECT_EQ(tune.tokens[4].effect, (Effect{0x04, 0x01}));
  EXPECT_EQ(tune.tokens[5].kind, TokenKind::Cut);
  EXPECT_EQ(tune.tokens[6].kind, TokenKind::Rest);
  EXPECT_EQ(tune.tokens[6].volume, 12);
  EXPECT_EQ(tune.tokens[7].kind, TokenKind::Key);
  EXPECT_EQ(score.parts[1].key, (Pitch{2, 2}));

  const ChannelLine& lead = score.patterns[0].lines[0];
  ASSERT_EQ(lead.parts.size(), 2u);
  EXPECT_EQ(lead.parts[1].name, "tune");
  EXPECT_EQ(lead.parts[1].transpose, 12);
  EXPECT_EQ(lead.parts[1].volume_percent, 50);
  EXPECT_EQ(lead.parts[1].delay_rows, 6);
  EXPECT_EQ(score.patterns[0].lines[1].parts[0].repeat, 2);
  ASSERT_EQ(score.sections.size(), 2u);
  EXPECT_EQ(score.sections[1].label, "end");
  EXPECT_EQ(score.sections[1].patterns, std::vector<std::string>{"two"});
}

TEST(ScoreParser, NamesPitchesWithAccidentalsAcrossOctaves) {
  struct Case {
    const char* text;
    std::optional<Pitch> pitch;
  };
  const Case cases[] = {
      {"C4", Pitch{4, 0}}, {"A4", Pitch{4, 9}}, {"F#3", Pitch{3, 6}}, {"Bb5", Pitch{5, 10}},
      {"Cb4", Pitch{3, 11}}, {"B#3", Pitch{4, 0}}, {"C0", Pitch{0, 0}}, {"B7", Pitch{7, 11}},
      {"Cb0", std::nullopt}, {"B#7", std::nullopt}, {"H4", std::nullopt}, {"C", std::nullopt},
      {"C#", std::nullopt}, {"c4", std::nullopt}, {"C44", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePitch(c.text), c.pitch) << c.text;
}

TEST(ScoreParser, NamesTheLineOfTheFirstFault) {
  struct Case {
    std::string tune_line;
    std::string rest;
    int line;
    std::string says;
  };
  const Case cases[] = {
      {"  C4 H4", "", 12, "'H4' is not a note"},
      {"  C4v65", "", 12, "volume must be a number 0..64"},
      {"  C4:Z00", "", 12, "bad effect"},
      {"  C4:C20", "", 12, "write a volume as vNN"},
      {"  C4 .:A0", "", 12, "cannot read"},
      {"  C4", "pattern p\n  nowhere tune\n", 14, "expected 'channel: parts...'"},
      {"  C4", "pattern p\n  lead: tune+x\n", 14, "transposition"},
      {"  C4", "tempo 3\n", 13, "unknown directive 'tempo'"},
      {"  C4", "part p step=2\n", 13, "needs inst="},
      {"  C4", "title \"open\n", 13, "unclosed quote"},
      {"C4", "", 12, "unknown directive 'C4'"},
      {"  C4", "speed 0\n", 13, "speed must be"},
  };
  for (const Case& c : cases) {
    try {
      ParseWithTune(c.tune_line, c.rest + "order\n  all\n");
      ADD_FAILURE() << "no error for " << c.tune_line << " / " << c.rest;
    } catch (const ComposeError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("line " + std::to_string(c.line) + ":"), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

TEST(Arrange, LaysPartsOnRowsWithTransposeVolumeDelayAndRepeat) {
  const Module module = Arrange(ParseWithTune("  C#4 . Bb3v20 . | E4:401 ^ .v12 x", std::string(kRest) + "restart 0\n"));
  // Pattern two after one opens with what one's delayed tune ran past its end.
  ASSERT_EQ(module.patterns.size(), 3u);
  EXPECT_EQ(module.orders, (std::vector<std::uint8_t>{0, 2}));
  EXPECT_EQ(module.patterns[2].name, "two<one");
  const Pattern& one = module.patterns[0];
  auto lead = [&](int row) { return one.rows[static_cast<std::size_t>(row)][0]; };
  // First tune: every fourth row, volumes at the score's mix of 50%.
  EXPECT_EQ(lead(0).pitch, (Pitch{4, 1}));
  EXPECT_EQ(lead(0).instrument, 1);
  EXPECT_EQ(lead(0).volume, 20);  // the instrument's 40
  EXPECT_TRUE(lead(4).Empty());
  EXPECT_EQ(lead(8).pitch, (Pitch{3, 10}));
  EXPECT_EQ(lead(8).volume, 10);
  EXPECT_EQ(lead(16).effect, (Effect{0x04, 0x01}));
  EXPECT_EQ(lead(20).volume, 0);  // the cut
  EXPECT_FALSE(lead(20).pitch);
  EXPECT_EQ(lead(24).volume, 6);
  EXPECT_EQ(lead(28).pitch, (Pitch{4, 0}));  // 'x' plays the part's key, C4 unless set
  // Second tune: an octave up at half volume, six rows late, its last step come round.
  EXPECT_EQ(lead(32 + 6).pitch, (Pitch{5, 1}));
  EXPECT_EQ(lead(32 + 6).volume, 10);
  EXPECT_EQ(lead(32 + 14).pitch, (Pitch{4, 10}));
  // Its last step, row 28 + 6, is past the end: it opens the next pattern, not this one.
  EXPECT_TRUE(lead(32 + 2).Empty());
  EXPECT_EQ(module.patterns[2].rows[2][0].pitch, (Pitch{5, 0}));
  EXPECT_EQ(module.patterns[2].rows[0][1].pitch, (Pitch{2, 2}));  // the pattern's own beat stays
  // The beat twice over: the key note, and a cut carrying no instrument.
  auto drum = [&](int row) { return one.rows[static_cast<std::size_t>(row)][1]; };
  for (int start : {0, 32}) {
    EXPECT_EQ(drum(start).pitch, (Pitch{2, 2}));
    EXPECT_EQ(drum(start).instrument, 2);
    EXPECT_EQ(drum(start).volume, 32);
    EXPECT_EQ(drum(start + 16).volume, 15);
    EXPECT_EQ(drum(start + 16).effect, (Effect{effect_type::kVolumeSlide, 0x02}));
    EXPECT_EQ(drum(start + 24).volume, 0);
  }
}

TEST(ScoreParser, ReadsTiesIntendedClashesAndRoles) {
  const Score score = ParseWithTune("  C4 D4~ E4!v20 F4~!", "instrument low bass role=harmony\norder\n  all\n");
  const std::vector<Token>& tokens = score.parts[0].tokens;
  EXPECT_FALSE(tokens[0].effect);
  EXPECT_EQ(tokens[1].effect, (Effect{effect_type::kTonePortamento, 0xFF}));
  EXPECT_TRUE(tokens[2].clash_intended);
  EXPECT_EQ(tokens[2].volume, 20);
  EXPECT_TRUE(tokens[3].clash_intended);
  EXPECT_TRUE(tokens[3].effect);
  EXPECT_FALSE(score.instruments[0].role);
  EXPECT_EQ(score.instruments[2].role, Role::Harmony);
  struct Case {
    std::string tune_line, rest, says;
  };
  const Case cases[] = {
      {"  C4:A02~", "", "a tied note cannot carry another effect"},
      {"  C4:A02:401", "", "one effect a step"},
      {"  .~", "", "cannot read"},
      {"  C4", "instrument odd bass role=lead\n", "role must be"},
  };
  for (const Case& c : cases) {
    try {
      ParseWithTune(c.tune_line, c.rest + "order\n  all\n");
      ADD_FAILURE() << "no error for " << c.tune_line << " / " << c.rest;
    } catch (const ComposeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

// Delayed notes past a pattern's end open whichever pattern follows in the order, so a
// pattern that follows two others is laid twice; the way round must open as the first pass.
TEST(Arrange, DelayedNotesSpillIntoTheNextOrder) {
  constexpr const char* kSpill = R"(part late inst=bang step=16 key=D2
  . . . x
pattern echo
  lead: tune>4
  drum: late>8
pattern plain
  drum: beat
pattern end
  drum: beat
order
  all plain echo plain echo end
)";
  const std::string beat = std::string(kRest).substr(0, std::string(kRest).find("pattern"));
  const Module module = Arrange(ParseWithTune("  C4 . . . . . . . . . . . . . . E4", beat + kSpill));
  // plain, echo, plain<echo, echo again, end<echo.
  EXPECT_EQ(module.orders, (std::vector<std::uint8_t>{1, 0, 3, 0, 4}));
  ASSERT_EQ(module.patterns.size(), 5u);
  const Pattern& after = module.patterns[3];
  EXPECT_EQ(after.name, "plain<echo");
  EXPECT_EQ(after.rows[0][0].pitch, (Pitch{4, 4}));  // row 60 + 4
  EXPECT_EQ(after.rows[0][1].pitch, (Pitch{2, 2}));  // its own beat stays
  EXPECT_EQ(module.patterns[0].rows[56][1].pitch, (Pitch{2, 2}));  // row 48 + 8 fits
  EXPECT_TRUE(module.patterns[1].rows[0][0].Empty());

  struct Case {
    std::string tune_line, rest, says;
  };
  const Case cases[] = {
      // The spilt note lands on a row the next pattern fills itself.
      {"  C4 . . . . . . . . . . . . . . E4",
       "pattern p\n  lead: tune>4\npattern q\n  lead: tune\norder\n  all p q\n", "holds two cells"},
      // Within one line, a delayed part runs into the next part's notes.
      {"  C4 . . . . . . E4", "pattern p\n  lead: tune>4 tune\norder\n  all p\n", "holds two cells"},
      // The end spills into order 1, which the first pass entered from plain silence.
      {"  C4 . . . . . . . . . . . . . . E4",
       "pattern p\n  drum: beat\npattern q\n  lead: tune>4\norder\n  all p p q\nrestart 1\n",
       "spills other delayed notes"},
  };
  for (const Case& c : cases) {
    try {
      Arrange(ParseWithTune(c.tune_line, beat + c.rest));
      ADD_FAILURE() << "no error for " << c.rest;
    } catch (const ComposeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

TEST(Arrange, EndsTheLastPatternWithAJumpToTheRestartOrder) {
  const Module module = Arrange(ParseWithTune("  C4", kRest));
  const auto& last_row = module.patterns[1].rows[63];
  // The drum channel is empty on that row, but the first free channel takes the jump.
  EXPECT_EQ(last_row[0].effect, (Effect{effect_type::kJump, 1}));
  for (std::size_t row = 0; row < 63; ++row) EXPECT_FALSE(module.patterns[1].rows[row][0].effect);
}

// A fading instrument's note slides to silence on the row before whatever ends it: the next
// note, a cut, or the first row of every pattern that follows; a tie does not end it, and a
// row whose effect slot is taken keeps its effect.
TEST(Arrange, FadesNotesOutOnTheRowBeforeTheyEnd) {
  constexpr const char* kFading = R"(instrument soft pluck volume=40 end=fade
part line inst=soft step=1
  C4 . D4v60 E4~ .:401 F4v60 . ^ . . . . . . . G4
pattern p
  lead: line
pattern q
  lead: line
order
  all p q
restart 0
)";
  const Module module = Arrange(ParseWithTune("  C4", kFading));
  const auto cell = [&](std::size_t pattern, int row, std::size_t channel = 0) {
    return module.patterns[pattern].rows[static_cast<std::size_t>(row)][channel];
  };
  // Volumes at the score's mix of 50%: 20 falls by 5 a tick, 30 by 8.
  const Effect fade_20{effect_type::kVolumeSlide, 5}, fade_30{effect_type::kVolumeSlide, 8};
  EXPECT_EQ(cell(0, 1).effect, fade_20);               // C4 before D4
  EXPECT_FALSE(cell(0, 2).effect);                     // D4 glides on into E4
  EXPECT_EQ(cell(0, 4).effect, (Effect{0x04, 0x01}));  // the score's own effect before F4 stays
  EXPECT_EQ(cell(0, 6).effect, fade_30);               // F4 before the cut
  EXPECT_EQ(cell(0, 63).effect, fade_20);              // G4 rings into q's C4
  EXPECT_EQ(cell(1, 63).effect, fade_20);              // and round into p's
  EXPECT_EQ(cell(1, 63, 1).effect, (Effect{effect_type::kJump, 0}));  // the jump takes the next free slot
  // An instrument that cuts its notes gets no fade.
  const Module plain = Arrange(ParseWithTune("  C4 D4", kRest));
  EXPECT_FALSE(plain.patterns[0].rows[3][0].effect);
  EXPECT_THROW(ParseWithTune("  C4", "instrument odd pluck end=slow\norder\n  all\n"), ComposeError);
}

TEST(Arrange, RefusesScoresThatDoNotFit) {
  struct Case {
    std::string rest;
    std::string says;
  };
  const Case cases[] = {
      {"pattern p\n  lead: tune*3\norder\n  all p\n", "past row 64"},
      {"pattern p\n  lead: nothing\norder\n  all p\n", "no part named 'nothing'"},
      {"pattern p\n  bass: tune\norder\n  all p\n", "no channel named 'bass'"},
      {"pattern p\n  lead: tune\n  lead: tune\norder\n  all p\n", "twice"},
      {"pattern p\n  lead: tune\norder\n  all p q\n", "no pattern named 'q'"},
      {"pattern p\n  lead: tune+48\norder\n  all p\n", "leaves octaves"},
      {"pattern p\n  lead: tune\norder\n  all p p\n", "also plays earlier"},
      {"pattern p\n  lead: tune\norder\n  all p\nrestart 2\n", "past the end"},
      {"part odd inst=nobody\n  C4\npattern p\n  lead: odd\norder\n  all p\n", "no instrument named"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(
        {
          try {
            Arrange(ParseWithTune("  C4 . . . . .", c.rest));
          } catch (const ComposeError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
            throw;
          }
        },
        ComposeError)
        << c.says;
  }
}

}  // namespace
}  // namespace compose

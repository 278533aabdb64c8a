// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/setup_dialogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_exit.hpp"
#include "support/screen_text.hpp"
#include "support/test_host.hpp"
#include "support/case_name.hpp"

namespace {

using display::CpuClass;
using display::YesNo;
using testing_support::TextRow;

// The dialogue on a fresh PC with `keys` typed at the given moments; a dialogue still waiting
// after a minute of virtual time fails the test instead of hanging it.
struct Dialogue : testing_support::TestPc {
  // The TestPc base is built before the members, so pc exists by the time screen is attached to
  // it.
  explicit Dialogue(const std::string& keys)
      : TestPc(testing_support::kBuiltDataFolder, keys), screen(pc) {
    host.StopAfter(60);
  }
  // Returns true when the questions were answered, and false when the program was ended while
  // still waiting, as the time limit does. Another kind of exception is not caught and fails the
  // test.
  bool Run() {
    try {
      flow::RunSetupDialogue(screen, state);
      return true;
    } catch (const platform::ProgramExit&) {
      return false;
    }
  }
  display::Display screen;
  flow::DemoState state;
};

// One row of the table: the typed keys and the settings they must give. With sound_off set to yes
// the sound fields are not compared, so their values there are only fillers.
struct Answers {
  const char* keys;
  CpuClass cpu;
  YesNo sound_off;
  const char* driver;
  std::uint16_t port;
  std::int16_t irq, dma, quality;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Answers.
// Failures then show the keys instead of the raw bytes of the struct.
void PrintTo(const Answers& answers, std::ostream* out) { *out << "keys " << answers.keys; }


class SetupAnswers : public ::testing::TestWithParam<Answers> {};

TEST_P(SetupAnswers, GiveTheirSettings) {
  const Answers& expected = GetParam();
  Dialogue dialogue(expected.keys);
  ASSERT_TRUE(dialogue.Run());
  const flow::DemoState& state = dialogue.state;
  EXPECT_EQ(state.CpuClass, expected.cpu);
  EXPECT_EQ(state.SoundOff, expected.sound_off);
  // After the answer "0" the card questions are not asked, so there are no sound settings to
  // compare.
  if (expected.sound_off == YesNo::yes) return;
  EXPECT_EQ(state.sound.SoundDriverFile, expected.driver);
  EXPECT_EQ(state.sound.SoundBaseAddress, expected.port);
  EXPECT_EQ(state.sound.SoundIrq, expected.irq);
  EXPECT_EQ(state.sound.SoundDma, expected.dma);
  EXPECT_EQ(state.sound.SoundQuality, expected.quality);
}

// Answers come in the order CPU, card, port, IRQ, DMA, quality. For example "3 5 5 5 5 1" gives
// P60, SB16.MSE, port 0x250, IRQ 11, DMA 6 and quality 16. The autodetect answers, 9 for the port,
// 8 for the IRQ and 7 for the DMA, give 0xFFFF, 255 and 255. The long case has a pause of a second
// because its 16 keys would not fit into the buffer at once.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, SetupAnswers,
    ::testing::Values(
        Answers{"1 0", CpuClass::slow, YesNo::yes, "", 0, 0, 0, 0},
        Answers{"2 0", CpuClass::i486, YesNo::yes, "", 0, 0, 0, 0},
        Answers{"4 1 1 1 1 1", CpuClass::fast, YesNo::no, "GUS.MSE", 0x210, 2, 0, 16},
        Answers{"3 2 2 2 2 2", CpuClass::P60, YesNo::no, "SB1X.MSE", 0x220, 5, 1, 22},
        Answers{"3 3 3 3 3 3", CpuClass::P60, YesNo::no, "SB2X.MSE", 0x230, 7, 3, 45},
        Answers{"3 4 4 4 4 4", CpuClass::P60, YesNo::no, "SBPRO.MSE", 0x240, 10, 5, 8},
        Answers{"3 5 5 5 5 1", CpuClass::P60, YesNo::no, "SB16.MSE", 0x250, 11, 6, 16},
        Answers{"3 6 6 6 6 1", CpuClass::P60, YesNo::no, "PAS.MSE", 0x260, 12, 7, 16},
        Answers{"3 1 7 7 7 1", CpuClass::P60, YesNo::no, "GUS.MSE", 0x270, 15, 255, 16},
        Answers{"3 1 8 8 7 1", CpuClass::P60, YesNo::no, "GUS.MSE", 0x280, 255, 255, 16},
        Answers{"3 1 9 8 7 1", CpuClass::P60, YesNo::no, "GUS.MSE", 0xFFFF, 255, 255, 16},
        // Keys that are no answer are read and dropped: Esc and Q included, and extended keys.
        Answers{"0 5 Esc Q q Enter Space F1 Up 3 7 Esc 0", CpuClass::P60, YesNo::yes, "", 0, 0, 0, 0},
        Answers{"3 1 0 Down 2 9 0 1 8 +1 9 0 1 5 0 Del 2", CpuClass::P60, YesNo::no, "GUS.MSE", 0x220, 2, 0, 22},
        // Typed ahead: each poll takes one key, spread over later questions.
        Answers{"+2 3 +1 4 1 1 1 2", CpuClass::P60, YesNo::no, "SBPRO.MSE", 0x210, 2, 0, 22}),
    [](const auto& named) { return testing_support::CaseName(named.param.keys); });

TEST(SetupDialogue, KeysPastTheFifteenthTypedAheadAreLost) {
  // Sixteen keys at once: the last answer never reaches the buffer.
  Dialogue dialogue("3 1 0 Down 2 9 0 1 8 9 0 1 5 0 Del 2");
  // These are the keys of the long case above without its pause. The first 15 answer everything up
  // to the DMA channel, then the quality question waits until the time limit ends the run.
  EXPECT_FALSE(dialogue.Run());
  EXPECT_EQ(dialogue.state.sound.SoundDma, 0);
}

TEST(SetupDialogue, WaitsForAnAnswerWithoutEnd) {
  // The CPU question accepts 1 to 4 only, so none of these keys gets past it. Esc and q do not
  // quit here either.
  Dialogue dialogue("0 5 q Esc");
  EXPECT_FALSE(dialogue.Run()) << "no accepted answer was given";
}

TEST(SetupDialogue, PrintsTitleAndQuestionsUntilNoSound) {
  Dialogue dialogue("3 0");
  ASSERT_TRUE(dialogue.Run());
  // All 25 rows of the screen, row n at index n - 1. The spelling has to match what the program
  // prints, letter for letter, and trailing blanks are left out.
  const std::vector<std::string> expected = {
      "",
      "Silver Lagoon",
      "Sound Enhanced verison",
      "",
      "Press ESC or Q any time to quit the demo",
      "",
      "*** This demo should be ran on a (fast) 486 or a (recommended) Pentium 60+",
      "",
      "What's your system's CPU?",
      "1. Slower than a 486",
      "2. 486",
      "3. Pentium 60",
      "4. Faster than a Pentium 60",
      "",
      "Select your sound card:",
      "0. NO SOUND",
      "1. Gravis UltraSound  ((( Stereo )))",
      "2. Sound Blaster 1.xx or 100% compatiable ( Mono )",
      "3. Sound Blaster 2.xx or 100% compatiable ( Mono )",
      "4. Sound Blaster Pro  ((( Stereo )))",
      "5. Sound Blaster 16   ((( Stereo )))",
      "6. Pro AudioSpectrum  ((( Stereo )))",
      "",  // nothing more after the answer "0"
      "",
      "",
  };
  const auto& vga = dialogue.pc.vga();
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(TextRow(vga, row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;

  // The two title lines in colour 9, the rest in 7.
  for (int column = 1; column <= 13; ++column) EXPECT_EQ(testing_support::Attribute(vga, 2, column), 0x09);
  // 13 and 22 are the lengths of the two title lines. The cells after the text are not checked.
  for (int column = 1; column <= 22; ++column) EXPECT_EQ(testing_support::Attribute(vga, 3, column), 0x09);
  for (int row = 5; row <= 22; ++row) {
    // On an empty row column 1 holds no printed character, so its colour is not compared.
    if (expected[static_cast<std::size_t>(row - 1)].empty()) continue;
    EXPECT_EQ(testing_support::Attribute(vga, row, 1), 0x07) << "row " << row;
  }
}

TEST(SetupDialogue, CardQuestionsScrollTheScreen) {
  Dialogue dialogue("3 5 2 2 2 2");
  ASSERT_TRUE(dialogue.Run());
  // 61 lines in all: the last 24 stay on rows 1..24, with the cursor on the empty row 25.
  const std::vector<std::string> tail = {
      "8. Autodetect", "", "", "", "Select your sound card's DMA channel:", "", "1. DMA 0",
      "2. DMA 1", "3. DMA 3", "4. DMA 5", "5. DMA 6", "6. DMA 7", "7. Autodetect", "",
      "Select your sound quality:", "1. Medium Quality - 386s",
      "2. High Quality - fast 386s / slow 486s", "3. Super High Quality - Fast 486s",
      "4. Low Quality - If none of the other qualitys work (8000 Hz)"};
  const auto& vga = dialogue.pc.vga();
  // The 19 lines of the tail end on row 24, so they start on row 25 - 19 = 6.
  const int first_row = 25 - static_cast<int>(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    EXPECT_EQ(TextRow(vga, first_row + static_cast<int>(i)), tail[i]) << "row " << first_row + static_cast<int>(i);
  EXPECT_EQ(TextRow(vga, 25), "");
  // The IRQ list fills the rows above the tail: options 3 to 7 on rows 1 to 5, then option 8 on
  // row 6. One line too many or too few anywhere in the dialogue would move this text off row 1.
  EXPECT_EQ(TextRow(vga, 1), "3. IRQ 7");
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "credits/credits.hpp"
#include "credits/credits_screen.hpp"
#include "platform/clock.hpp"
#include "platform/vga/fonts.hpp"

namespace {

using display::CpuClass;
using display::Flag;

class Credits : public credits_testing::CreditsScreen {
 protected:
  // Character k of `text` at text cell (row, column + k - 1) in colour k, for the whole text.
  void ExpectLine(std::string_view text, int row, int column) const {
    // k is both the colour and the offset, so the third character of a text at column 10 must
    // stand in column 12 in colour 3.
    for (std::size_t k = 1; k <= text.size(); ++k)
      ExpectCell(row, column + static_cast<int>(k) - 1, text[k - 1], static_cast<int>(k));
  }
  // Compares the whole 8 by 8 cell with the font, unlit pixels included, which must be 0. A
  // mismatch ends only this helper; ExpectLine still goes on to its next character.
  void ExpectCell(int row, int column, char ch, int colour) const {
    const auto shape = platform::vga::fonts::Glyph8x8(static_cast<std::uint8_t>(ch));
    for (int r = 0; r < 8; ++r)
      for (int s = 0; s < 8; ++s) {
        // Bit 7 of a font row is its leftmost pixel, so s = 0 tests 0x80 and s = 7 tests 0x01.
        const bool lit = (shape[static_cast<std::size_t>(r)] & (0x80 >> s)) != 0;
        ASSERT_EQ(pc.vga().pixel(8 * (column - 1) + s, 8 * (row - 1) + r), lit ? colour : 0)
            << "'" << ch << "' at row " << row << ", column " << column;
      }
  }
  bool CellBlank(int row, int column) const {
    for (int r = 0; r < 8; ++r)
      for (int s = 0; s < 8; ++s)
        if (pc.vga().pixel(8 * (column - 1) + s, 8 * (row - 1) + r) != 0) return false;
    return true;
  }
};

TEST_F(Credits, BlackOutDarkensTheFortyCreditColoursOnly) {
  // Three different non-zero components make an untouched register recognisable and would also
  // show up swapped channels.
  for (auto& colour : pc.vga().dac()) colour = {9, 10, 11};
  credits::BlackOutCreditColours(screen);
  for (int index = 0; index < 256; ++index) {
    const bool credit_colour = index >= 1 && index <= 40;
    const platform::vga::Rgb6 expected =
        credit_colour ? platform::vga::Rgb6{0, 0, 0} : platform::vga::Rgb6{9, 10, 11};
    EXPECT_EQ(Register(index), expected) << index;
  }
}

TEST_F(Credits, PrintsEachCharacterInItsOwnColourAtTheRoundedPosition) {
  struct Case {
    float row, column;
  };
  // 5.7 and 9.6 must go up to 6 and 10, while 6.4 and 10.3 must go down to the same cell. Plain
  // truncation would put the second case at row 5, column 9.
  for (const Case& position : {Case{6.0f, 10.0f}, Case{5.7f, 9.6f}, Case{6.4f, 10.3f}}) {
    screen.ClearScreen();
    credits::PrintInPositionColours(screen, "Bye! :)", position.row, position.column);
    ExpectLine("Bye! :)", 6, 10);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 40; ++column) {
        // The seven characters occupy columns 10 to 16; the other cells of the 25 by 40 grid must
        // stay blank.
        if (row == 6 && column >= 10 && column <= 16) continue;
        EXPECT_TRUE(CellBlank(row, column)) << "row " << row << ", column " << column;
      }
    // The colour was changed 40 times and the cursor stands after the seven characters.
    screen.PrintText("X", display::LineEnd::no);
    ExpectCell(6, 17, 'X', 40);
  }
}

TEST_F(Credits, PrintsNoMoreThanFortyCharacters) {
  // Forty digits and five letters. Printed in full, the letters would wrap to row 2, which the
  // loop below requires to be blank.
  const std::string_view text = "0123456789012345678901234567890123456789ABCDE";
  credits::PrintInPositionColours(screen, text, 1.0f, 1.0f);
  ExpectLine(text.substr(0, 40), 1, 1);
  for (int row = 2; row <= 25; ++row)
    for (int column = 1; column <= 40; ++column)
      EXPECT_TRUE(CellBlank(row, column)) << row << ", " << column;
}

using credits_testing::kLines;
using credits_testing::Line;

TEST_F(Credits, EndWithAllSixLinesOneLevelBelowTheirGlow) {
  Flag FadeDone = Flag::ok;
  credits::RunCredits(screen, CpuClass::P60, FadeDone);
  EXPECT_EQ(FadeDone, Flag::ok);
  for (const Line& line : kLines) ExpectLine(line.text, line.row, line.column);
  // A finished glow leaves these registers at 57 to 63, so a single fade step down gives 56 to 62.
  // Equal components mean the colours are still grey.
  for (int index = 1; index <= 39; ++index) {
    const auto& colour = Register(index);
    EXPECT_GE(colour.r, 56) << index;
    EXPECT_LE(colour.r, 62) << index;
    EXPECT_EQ(colour.g, colour.r) << index;
    EXPECT_EQ(colour.b, colour.r) << index;
  }
  EXPECT_EQ(Register(40), (platform::vga::Rgb6{0, 0, 0}));
  EXPECT_EQ(Register(255), (platform::vga::Rgb6{0, 0, 0}));
}

// The credits run on a PC of their own, timing the stretches of retraces in which the palette
// stands still for a while: the pauses after the glows (the tail of a fade step, where it darkens
// registers that are black already, is much shorter). Optionally a key is pressed `key_after`
// retraces into pause `key_in_pause`.
class WatchedCredits {
 public:
  static constexpr int kShortestPause = 10;  // retraces

  // The constructor performs the entire run, so a finished object already holds its results in
  // `stills` and `end_s`. Both key arguments count from 1, and the default 0 presses nothing.
  explicit WatchedCredits(int key_in_pause = 0, int key_after = 0) : screen_(machine_.pc) {
    screen_.SetGraphicsScreen();
    // This has to follow SetGraphicsScreen, which reloads the default palette.
    for (auto& colour : machine_.pc.vga().dac()) colour = {};
    platform::vga::Dac previous = machine_.pc.vga().dac();
    int still_for = 0;
    machine_.host.EveryRetrace([&](platform::Pc& watched) {
      const bool same = watched.vga().dac() == previous;
      previous = watched.vga().dac();
      still_for = same ? still_for + 1 : 0;
      // A pause gets its entry once it reaches ten still retraces, and the entry is then
      // overwritten at each further one. A stretch of 70 is entered at 10 and ends up as 70, while
      // one of 9 leaves no trace.
      if (still_for == kShortestPause) stills.push_back(0);
      if (still_for < kShortestPause) return;
      stills.back() = still_for;
      // `stills` has at least one entry here, so a `key_in_pause` of 0 cannot match. The count
      // passes `key_after` once per pause, which gives a single press; a value below ten would
      // never be reached.
      if (static_cast<int>(stills.size()) == key_in_pause && still_for == key_after)
        watched.keyboard().Press({'x', 0x2D});
    });
    Flag FadeDone = Flag::no;
    credits::RunCredits(screen_, CpuClass::P60, FadeDone);
    // The callback refers to local variables of this constructor, so it must be removed before
    // they go out of scope.
    machine_.host.EveryRetrace(nullptr);
    end_s = machine_.pc.clock().now_seconds();
  }

  std::vector<int> stills;  // retraces, one entry per pause
  double end_s = 0;

 private:
  // Members are initialised in the order of declaration, so the machine must stand before the
  // screen that is built on its PC.
  testing_support::TestPc machine_;
  display::Display screen_;
};

// Retraces in a pause of `seconds`, 18 timer ticks each.
double RetracesIn(int seconds) {
  // Ticks divided by the tick rate give seconds, and the retrace rate turns those into retraces.
  // The timer runs slightly faster than 18 ticks a second, so a pause of one second lasts a little
  // less than that.
  return 18.0 * seconds / platform::kTimerHz * static_cast<double>(platform::kRetraceHz);
}

TEST(CreditPauses, LastOneSecondThenTwo) {
  const WatchedCredits run;
  ASSERT_EQ(run.stills.size(), 6u);
  // The counts are whole retraces while the expected length is fractional, and a pause can begin
  // or end between two retraces, hence the tolerance.
  EXPECT_NEAR(run.stills[0], RetracesIn(1), 1.5);
  for (std::size_t entry = 2; entry <= 6; ++entry)
    EXPECT_NEAR(run.stills[entry - 1], RetracesIn(2), 1.5) << entry;
}

TEST(CreditPauses, AKeyShortensOnlyThePauseItFallsIn) {
  // The run without a key serves as the yardstick, so the other five pauses are compared with
  // measured lengths and not with calculated ones.
  const WatchedCredits unpressed;
  const WatchedCredits pressed(3, 35);  // half a second into the third pause
  ASSERT_EQ(unpressed.stills.size(), 6u);
  ASSERT_EQ(pressed.stills.size(), 6u);
  for (std::size_t entry = 1; entry <= 6; ++entry) {
    if (entry == 3) {
      EXPECT_NEAR(pressed.stills[entry - 1], 35, 1) << "the pause with the key";
    } else {
      EXPECT_NEAR(pressed.stills[entry - 1], unpressed.stills[entry - 1], 1) << entry;
    }
  }
  // The whole run must become shorter by just the retraces cut from the third pause. Time made up
  // or lost elsewhere would show here even if the single pauses looked right.
  EXPECT_NEAR(unpressed.end_s - pressed.end_s,
              (unpressed.stills[2] - 35) / static_cast<double>(platform::kRetraceHz),
              2.0 / platform::kRetraceHz);
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/closing_screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/screen_text.hpp"
#include "support/whole_run.hpp"

namespace {

using testing_support::Attribute;
using testing_support::Character;

// In a text attribute the low four bits are the foreground and the bits above them the background,
// so 0x70 is black (0) on grey (7) and 0x0F is white (15) on black.
constexpr std::uint8_t kWhiteOnBlack = 0x0F;
constexpr std::uint8_t kGreyOnBlack = 0x07;
constexpr std::uint8_t kDarkGreyOnBlack = 0x08;
constexpr std::uint8_t kBlackOnGrey = 0x70;

// The box as the demo's last act leaves it: after a whole run without sound.
class ClosingScreen : public ::testing::Test {
 protected:
  // One run serves the whole suite, since the tests only read the final screen. The script answers
  // Pentium 60 and no sound, then quits a second later.
  static void SetUpTestSuite() {
    run_ = std::make_unique<testing_support::WholeRun>("3 0 +1 q");
    status_ = run_->Run();
  }
  static void TearDownTestSuite() { run_.reset(); }
  const platform::vga::Vga& vga() const { return run_->pc.vga(); }
  // Screen columns count from 1, so body column 3 becomes index 0 and column 71 index 68. The
  // result has 69 characters, trailing blanks included, and the expected text must be padded to
  // match.
  std::string Body(int row) const {
    std::string text;
    for (int column = 3; column <= 71; ++column) text.push_back(static_cast<char>(Character(vga(), row, column)));
    return text;
  }

  static std::unique_ptr<testing_support::WholeRun> run_;
  static int status_;
};

std::unique_ptr<testing_support::WholeRun> ClosingScreen::run_;
// Starts at -1 so that a status that was never set cannot pass for the 0 of a normal end.
int ClosingScreen::status_ = -1;

// The text may have at most 69 characters: the subtraction is unsigned, so a longer one would wrap
// round to a huge count.
std::string Padded(const std::string& text) { return text + std::string(69 - text.size(), ' '); }

TEST_F(ClosingScreen, EndsTheRunOnTheTextScreen) {
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(vga().mode(), platform::vga::VideoMode::Text);
}

TEST_F(ClosingScreen, EdgesAreBlockCharactersInTheirColours) {
  // Row 1: a blank, a white lower half block, then the grey top edge.
  EXPECT_EQ(Character(vga(), 1, 1), ' ');
  EXPECT_EQ(Character(vga(), 1, 2), 0xDC);
  EXPECT_EQ(Attribute(vga(), 1, 2), kWhiteOnBlack);
  for (int column = 3; column <= 71; ++column) {
    EXPECT_EQ(Character(vga(), 1, column), 0xDC) << column;
    EXPECT_EQ(Attribute(vga(), 1, column), kGreyOnBlack) << column;
    // 0xDC fills the lower half of a cell and 0xDF the upper half. The top and bottom edges
    // therefore both touch the body and look half a row high.
    EXPECT_EQ(Character(vga(), 17, column), 0xDF) << column;
    EXPECT_EQ(Attribute(vga(), 17, column), kDarkGreyOnBlack) << column;
  }
  for (int row = 2; row <= 16; ++row) {
    EXPECT_EQ(Character(vga(), row, 1), ' ') << row;
    EXPECT_EQ(Character(vga(), row, 2), 0xDB) << row;
    EXPECT_EQ(Attribute(vga(), row, 2), kWhiteOnBlack) << row;
  }
  EXPECT_EQ(Character(vga(), 17, 2), 0xDF);
  EXPECT_EQ(Attribute(vga(), 17, 2), kGreyOnBlack);
}

TEST_F(ClosingScreen, BodyIsBlackOnGreyAcrossEveryRow) {
  // Attributes are checked even under blanks, because the grey body needs its background in each
  // of the 69 columns. The loops after it look for stray characters: from column 72 on beside rows
  // 1..17, and across the full width below them.
  for (int row = 2; row <= 16; ++row)
    for (int column = 3; column <= 71; ++column)
      EXPECT_EQ(Attribute(vga(), row, column), kBlackOnGrey) << row << "," << column;
  // Nothing is written right of the box or below it: no row wrapped.
  for (int row = 1; row <= 25; ++row)
    for (int column = (row <= 17 ? 72 : 1); column <= 80; ++column)
      EXPECT_EQ(Character(vga(), row, column), ' ') << row << "," << column;
}

TEST_F(ClosingScreen, BodyLinesHoldTheirTexts) {
  // The title is centred with leading blanks: 28 before its 13 characters, then padding up to 69.
  EXPECT_EQ(Body(2), Padded(std::string(28, ' ') + "Silver Lagoon"));
  EXPECT_EQ(Body(3), Padded(std::string(23, ' ') + "Quillo3's first demo! 1997"));
  // The rule is one character shorter than the body, so column 71 stays blank.
  EXPECT_EQ(Body(4), std::string(68, '\xC4') + " ");
  EXPECT_EQ(Body(5), Padded("If you think that you would be interested in helping me with certain"));
  EXPECT_EQ(Body(6), Padded("things in my future demos please contact me at:"));
  EXPECT_EQ(Body(9), Padded("I'm looking for anyone who can either, make some music in either"));
  EXPECT_EQ(Body(10), Padded(".MOD, .S3M, .669, .MTM, or .STM file formats."));
  EXPECT_EQ(Body(11), Padded("I'm also looking for a graphics person (who can do graphics in a"));
  EXPECT_EQ(Body(12), Padded("320x200 256 color screen mode.)"));
  EXPECT_EQ(Body(13), Padded("Or, if you're a QuickBasic coder that can do some cool stuff please"));
  EXPECT_EQ(Body(14), Padded("contact me! Thanks! :)"));
  EXPECT_EQ(Body(15), std::string(69, ' '));
  EXPECT_EQ(Body(16), std::string(69, ' '));
}

TEST_F(ClosingScreen, ContactLabelsStartInTheTwentyFifthCharacter) {
  const std::string slowest = Body(7);
  const std::string fastest = Body(8);
  // The contact texts come from the flow constants, so changing those does not break this test as
  // long as the labels keep their place.
  EXPECT_EQ(slowest.substr(0, flow::kSlowestContact.size()), flow::kSlowestContact);
  EXPECT_EQ(fastest.substr(0, flow::kFastestContact.size()), flow::kFastestContact);
  // Index 24 is the 25th character, screen column 3 + 24 = 27. Padded fills to the full 69, so the
  // expected text is cut to the 45 characters left from there on.
  EXPECT_EQ(slowest.substr(24), Padded("(slowest)  ... or...").substr(0, 69 - 24));
  EXPECT_EQ(fastest.substr(24), Padded("(fastest)").substr(0, 69 - 24));
  // Character 24 must stay blank, or the contact text would run into its label.
  EXPECT_EQ(slowest[23], ' ');
  EXPECT_EQ(fastest[23], ' ');
}

}  // namespace

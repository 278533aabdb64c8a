// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/cell_screen.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "support/case_name.hpp"

namespace platform::hosts::terminal {
namespace {

// Either string may be null, which stands for an environment variable that is not set.
struct DepthCase {
  const char* what;
  const char* colorterm;
  const char* term;
  ColourDepth expected;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the struct's raw bytes.
void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.what; }

class ColourDepthFromTheEnvironment : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ColourDepthFromTheEnvironment, IsChosen) {
  EXPECT_EQ(ColourDepthOf(GetParam().colorterm, GetParam().term), GetParam().expected);
}

// The first two rows pair a COLORTERM that promises 24 bits with a TERM that does not, so
// COLORTERM has to win. TERM counts only when COLORTERM gives no such answer, and 16 colours are
// what remains.
INSTANTIATE_TEST_SUITE_P(
    Terminal, ColourDepthFromTheEnvironment,
    ::testing::Values(DepthCase{"colorterm truecolor", "truecolor", "xterm", ColourDepth::TrueColour},
                      DepthCase{"colorterm 24bit", "24bit", "screen", ColourDepth::TrueColour},
                      DepthCase{"term direct", nullptr, "xterm-direct", ColourDepth::TrueColour},
                      DepthCase{"term 256color", nullptr, "xterm-256color", ColourDepth::Indexed256},
                      DepthCase{"plain xterm", nullptr, "xterm", ColourDepth::Indexed16},
                      DepthCase{"linux console", "", "linux", ColourDepth::Indexed16},
                      DepthCase{"nothing set", nullptr, nullptr, ColourDepth::Indexed16}),
    testing_support::NamedByWhat{});

TEST(NearestColours, ExactMatchesAreFound) {
  // The colour cube starts at 16 and counts red in steps of 36, so full red is 16 + 5 * 36 = 196.
  EXPECT_EQ(Nearest256({255, 0, 0}), 196);
  EXPECT_EQ(Nearest256({0, 0, 0}), 16);
  // The grey ramp starts at 232 with level 8 and rises by 10, so 128 is 232 + 12; the cube's
  // nearest grey, 135, is further off.
  EXPECT_EQ(Nearest256({128, 128, 128}), 244);
  // The index is in ANSI order, where red is 1 and blue 4, not in the VGA's, where brown is 6.
  EXPECT_EQ(Nearest16({170, 85, 0}), 3);  // the VGA's brown
  EXPECT_EQ(Nearest16({255, 255, 85}), 11);
}

// After the first screen only the cells that changed are sent, each where it belongs.
TEST(CellWriter, SendsOnlyTheCellsThatChanged) {
  CellWriter writer(ColourDepth::TrueColour);
  CellGrid screen(4, 2, Cell{U'a', {255, 255, 255}, {0, 0, 0}});
  std::string out;
  writer.Write(screen, out);
  // The second row needs a cursor move but no colours, because the pen set for the first row still
  // holds.
  EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;255;255;255;48;2;0;0;0maaaa\x1b[2;1Haaaa");

  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out, "");

  // The grid is indexed row first from 0, the terminal from 1, so (1, 2) becomes 2;3. The white
  // foreground is already in the pen, so only the background is sent.
  screen.at(1, 2) = Cell{U'\u2580', {255, 255, 255}, {0, 0, 170}};
  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out, "\x1b[2;3H\x1b[48;2;0;0;170m\u2580");

  writer.Forget();
  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out.find("\x1b[1;1H"), 0u) << "after Forget the whole screen goes out again";
}

struct IdleCase {
  const char* what;
  ColourDepth depth;
  Rgb8 colour;     // of every cell at first
  Rgb8 alike;      // another colour the terminal shows the same (the colour itself in 24 bits)
  Rgb8 other;      // one it shows otherwise
  const char* other_pen;  // how the writer asks for it as the foreground
};
void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.what; }

class CellWriterAtEachDepth : public ::testing::TestWithParam<IdleCase> {};

// Nothing the terminal shows already is written again: not an identical frame, not colours it
// shows alike, not a pen it has; a changed cell is written alone.
TEST_P(CellWriterAtEachDepth, WritesOnlyWhatTheTerminalDoesNotShowYet) {
  const IdleCase& c = GetParam();
  CellWriter writer(c.depth);
  CellGrid screen(3, 2, Cell{U'a', c.colour, {0, 0, 0}});
  std::string out;
  writer.Write(screen, out);
  ASSERT_NE(out, "");

  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out, "") << "the same frame again";

  // What counts is the colour after reduction to the depth: at 16 colours {160, 10, 10} and {170,
  // 0, 0} both become red, so no cell differs.
  for (Cell& cell : screen.cells) cell.foreground = c.alike;
  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out, "") << "colours shown alike";

  screen.at(1, 2).character = U'b';
  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out, "\x1b[2;3Hb") << "one glyph, in the pen the terminal has";

  // The steps share one writer, so this one relies on the pen left by the frames before it: the
  // background still matches and only the foreground code goes out.
  screen.at(0, 1).foreground = c.other;
  out.clear();
  writer.Write(screen, out);
  EXPECT_EQ(out, std::string("\x1b[1;2H\x1b[") + c.other_pen + "ma") << "one colour";
}

// {250, 5, 5} serves both ways: at 256 colours it falls on 196 like pure red, while in 24 bits it
// is a different colour.
INSTANTIATE_TEST_SUITE_P(
    Terminal, CellWriterAtEachDepth,
    ::testing::Values(IdleCase{"24 bits", ColourDepth::TrueColour, {255, 0, 0}, {255, 0, 0}, {250, 5, 5}, "38;2;250;5;5"},
                      IdleCase{"256 colours", ColourDepth::Indexed256, {255, 0, 0}, {250, 5, 5}, {0, 0, 170}, "38;5;19"},
                      IdleCase{"16 colours", ColourDepth::Indexed16, {170, 0, 0}, {160, 10, 10}, {0, 0, 170}, "34"}),
    testing_support::NamedByWhat{});

TEST(CellWriter, FallsBackTo256And16Colours) {
  CellGrid screen(1, 1, Cell{U'x', {255, 0, 0}, {0, 0, 170}});
  std::string indexed;
  CellWriter(ColourDepth::Indexed256).Write(screen, indexed);
  EXPECT_NE(indexed.find("38;5;196;48;5;19m"), std::string::npos) << indexed;
  std::string ansi;
  CellWriter(ColourDepth::Indexed16).Write(screen, ansi);
  // Pure red becomes 31, not bright red: {170, 0, 0} is 85 away in one channel, {255, 85, 85} in
  // two.
  EXPECT_NE(ansi.find("\x1b[31;44m"), std::string::npos) << ansi;
}

}  // namespace
}  // namespace platform::hosts::terminal

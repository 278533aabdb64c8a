// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/closing_screen.hpp"

#include <array>
#include <string>

namespace flow {

namespace {

using display::LineEnd;

constexpr std::size_t kBodyWidth = 69;
constexpr std::size_t kContactWidth = 24;

// Code page 437 block characters.
constexpr char kLowerHalfBlock = '\xDC';
constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalfBlock = '\xDF';
constexpr char kHorizontalLine = '\xC4';

// Fills with blanks so the grey background spans the full width; a text longer than the width is
// cut.
std::string PadTo(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::array<std::string, 15> BodyLines() {
  return {
      PadTo(std::string(28, ' ') + "Silver Lagoon", kBodyWidth),
      PadTo(std::string(23, ' ') + "Quillo3's first demo! 1997", kBodyWidth),
      PadTo(std::string(68, kHorizontalLine), kBodyWidth),
      PadTo("If you think that you would be interested in helping me with certain", kBodyWidth),
      PadTo("things in my future demos please contact me at:", kBodyWidth),
      PadTo(PadTo(std::string(kSlowestContact), kContactWidth) + "(slowest)  ... or...", kBodyWidth),
      PadTo(PadTo(std::string(kFastestContact), kContactWidth) + "(fastest)", kBodyWidth),
      PadTo("I'm looking for anyone who can either, make some music in either", kBodyWidth),
      PadTo(".MOD, .S3M, .669, .MTM, or .STM file formats.", kBodyWidth),
      PadTo("I'm also looking for a graphics person (who can do graphics in a", kBodyWidth),
      PadTo("320x200 256 color screen mode.)", kBodyWidth),
      PadTo("Or, if you're a QuickBasic coder that can do some cool stuff please", kBodyWidth),
      PadTo("contact me! Thanks! :)", kBodyWidth),
      std::string(kBodyWidth, ' '),
      std::string(kBodyWidth, ' '),
  };
}

}  // namespace

// An address of 24 characters would touch its label, and a longer one would lose its end in PadTo.
static_assert(kSlowestContact.size() <= 23 && kFastestContact.size() <= 23,
              "a contact address must leave a blank before its label");

// Draws 17 rows from the cursor on, 71 columns wide, so it needs the text screen; 40 columns would
// wrap each row. The background must already be black because the first colour changes leave it
// alone, and the rows must fit without scrolling, since a scroll after a body row would blank the
// new line in grey.
void DrawClosingScreen(display::Display& screen) {
  // The braces make a two-character string; parentheses would make 32 copies of the block.
  const std::string edge_lower = {' ', kLowerHalfBlock};
  const std::string edge_full = {' ', kFullBlock};
  const std::string edge_upper = {' ', kUpperHalfBlock};

  screen.SetColour(15);
  screen.PrintText(edge_lower, LineEnd::no);
  screen.SetColour(7);
  screen.PrintText(std::string(kBodyWidth, kLowerHalfBlock), LineEnd::yes);

  const std::array<std::string, 15> body = BodyLines();
  for (std::size_t line = 0; line < body.size(); ++line) {
    screen.SetColour(15, 0);
    screen.PrintText(edge_full, LineEnd::no);
    screen.SetColour(7);
    screen.SetColour(0, 7);
    screen.PrintText(body[line], LineEnd::yes);
    if (line + 1 < body.size()) {
      screen.SetColour(15, 0);
    } else {
      // The bottom corner is grey rather than white, and the background set here stays black for
      // the line of colour 8 below.
      screen.SetColour(7, 0);
    }
  }

  screen.PrintText(edge_upper, LineEnd::no);
  screen.SetColour(8);
  screen.PrintText(std::string(kBodyWidth, kUpperHalfBlock), LineEnd::yes);
  screen.SetColour(15, 0);
}

}  // namespace flow

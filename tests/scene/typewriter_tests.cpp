// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "display/glyphs.hpp"
#include "platform/vga/fonts.hpp"
#include "scene/backdrop.hpp"
#include "scene/graphics_screen.hpp"
#include "scene/typewriter.hpp"

namespace {

using display::Flag;

// Decides whether a character takes up a reflection slot. One without an image is still printed in
// the top row but moves no slot on, so slots and text columns can drift apart.
bool HasImage(char ch) {
  return display::kGlyphSet.find(ch) != std::string_view::npos;
}

// Where the erase block of a character with an image starts.
int EraseRow(char ch) {
  // The erase block is ten rows high. A descender's block covers rows 176 to 185, the others 177
  // to 186, so both clear what the reflection holds from row 177 down.
  const std::string_view descenders = "gjpqy";
  return descenders.find(ch) != std::string_view::npos ? 176 : 177;
}

// Drives the typewriter without the driver's timing. A test sets a line with UseLine, advances it
// with Step or TypeLine and ends it with Erase. The typewriter state and the screen carry over
// from one line to the next within a test, so a loop over several lines has to reset both.
class Typewriter : public scene_testing::GraphicsScreen {
 protected:
  // The screen is cleared after the glyphs are captured and before the rules are drawn, so
  // rules_before records the two rules on an otherwise empty screen. Tests compare Rules() with it
  // to show that neither typing nor erasing touches rows 8 and 175.
  Typewriter() {
    display::CaptureGlyphs(screen, glyphs);
    screen.ClearScreen();
    scene::DrawTopRule(screen);
    scene::DrawBottomRule(screen);
    screen.SetColour(15);
    rules_before = Rules();
  }

  // MessageLines counts from 1, hence the empty entry 0. TypedLength, ReflectX and the two flags
  // are left as they are: a test that reuses the state has to call Erase first or reset them by
  // hand.
  void UseLine(const std::string& line) {
    typewriter.MessageLines = {"", line};
    typewriter.LineCount = 1;
    typewriter.CurrentLine = 1;
  }
  void Step() { scene::TypewriterStep(screen, typewriter, glyphs); }
  // Types the whole line, one step per character, as the driver's steps would.
  int TypeLine(const std::string& line) {
    UseLine(line);
    int steps = 0;
    // The limit of 60 lies above the 40 columns of a text row, so it ends the loop if a line fails
    // to complete without cutting a real line short.
    while (typewriter.LineComplete == Flag::no && steps < 60) {
      Step();
      ++steps;
    }
    return steps;
  }
  // What the driver does before and after the erase.
  void Erase() {
    // The state is reset before the call, in the order the driver uses. ReflectX is not reset
    // here, because returning it to 0 is the job of EraseTypedLine and is checked as such.
    typewriter.LineComplete = Flag::no;
    typewriter.TypingHalted = Flag::no;
    typewriter.TypedLength = 1;
    scene::EraseTypedLine(screen, typewriter, glyphs);
  }

  // True when font row r, column s of the printed cell at text column `column` is lit.
  bool Printed(int column, int r, int s) const { return Pixel(8 * (column - 1) + s, r) != 0; }
  bool TopCellBlank(int column) const {
    for (int r = 0; r < 8; ++r)
      for (int s = 0; s < 8; ++s)
        if (Printed(column, r, s)) return false;
    return true;
  }
  // The cell matches the font shape of `ch` in colour 15.
  void ExpectPrinted(int column, char ch) const {
    const auto shape = platform::vga::fonts::Glyph8x8(static_cast<std::uint8_t>(ch));
    for (int r = 0; r < 8; ++r)
      for (int s = 0; s < 8; ++s) {
        // Bit 7 of a font byte is the leftmost pixel: s = 0 tests 0x80 and s = 7 tests 0x01.
        const bool lit = (shape[static_cast<std::size_t>(r)] & (0x80 >> s)) != 0;
        ASSERT_EQ(Pixel(8 * (column - 1) + s, r), lit ? 15 : 0)
            << "'" << ch << "' at column " << column << ", row " << r << ", pixel " << s;
      }
  }
  // Packs row 8 into entries 0 to 319 and row 175 into 320 to 639, so one comparison covers both
  // rules; x = 5 of the bottom rule is entry 325.
  std::array<std::uint8_t, 640> Rules() const {
    std::array<std::uint8_t, 640> rows{};
    for (int x = 0; x < 320; ++x) {
      rows[static_cast<std::size_t>(x)] = pc.vga().pixel(x, 8);
      rows[static_cast<std::size_t>(320 + x)] = pc.vga().pixel(x, 175);
    }
    return rows;
  }
  // Row 187 lies one below the deepest erase block, so a filled area also shows an erase that runs
  // too far down.
  void FillReflectionArea(int colour) {
    for (int y = 176; y <= 187; ++y)
      for (int x = 0; x < 320; ++x) SetPixel(x, y, colour);
  }

  display::GlyphFont glyphs;
  scene::TypewriterState typewriter;
  std::array<std::uint8_t, 640> rules_before{};
};

TEST_F(Typewriter, EachStepShowsOneMoreCharacter) {
  const std::string line = "Hi, #you~ ";
  UseLine(line);
  for (std::size_t k = 1; k <= line.size(); ++k) {
    Step();
    for (std::size_t column = 1; column <= k; ++column)
      ExpectPrinted(static_cast<int>(column), line[column - 1]);
    for (int column = static_cast<int>(k) + 1; column <= 40; ++column)
      EXPECT_TRUE(TopCellBlank(column)) << k;
    // The step that prints the last character also completes the line; no extra step follows it.
    EXPECT_EQ(typewriter.LineComplete, k == line.size() ? Flag::ok : Flag::no) << k;
    EXPECT_EQ(typewriter.TypingHalted, typewriter.LineComplete) << k;
  }
  // TypedLength starts at 1 and grows with each step but the completing one: ten characters give
  // nine increments, ending at 10.
  EXPECT_EQ(typewriter.TypedLength, static_cast<std::int16_t>(line.size()))
      << "the completing step adds nothing";
}

TEST_F(Typewriter, ReflectionAdvancesOnlyForCharactersWithImages) {
  for (const std::string line :
       {"Hello ", "a#b~c ", "{}[]<>& ", "3 4 5 ", "AJRJUIGHWGB.?!  Whoops! I kinda slipped "}) {
    UseLine(line);
    // UseLine keeps the old position and flags, so each line starts from an explicit reset.
    typewriter.ReflectX = 0;
    typewriter.TypedLength = 1;
    typewriter.LineComplete = typewriter.TypingHalted = Flag::no;
    int expected = 0;
    for (std::size_t k = 1; k <= line.size(); ++k) {
      Step();
      // The completing step draws no reflection, so the last character adds nothing even if it has
      // an image. The 40-character line therefore ends at 39 * 8 = 312.
      if (k < line.size() && HasImage(line[k - 1])) expected += 8;
      EXPECT_EQ(typewriter.ReflectX, expected) << "'" << line << "', step " << k;
    }
    Erase();
  }
}

TEST_F(Typewriter, ReflectionIsTheHalfTurnOfThePrintedCells) {
  for (const std::string line :
       {"AJRJUIGHWGB.?!  Whoops! I kinda slipped ", "gjpqy wxz Ab#c()':/3.,?- ",
        "You could probally tell why I named it  "}) {
    const int steps = TypeLine(line);
    ASSERT_EQ(steps, static_cast<int>(line.size()));
    int slot = 0;
    for (std::size_t k = 1; k < line.size(); ++k) {
      if (!HasImage(line[k - 1])) continue;
      // The slot moves on for reflected characters alone, while k still names the printed column,
      // so the two cells compared need not lie one above the other.
      const int left = 8 * slot++;
      // Slot 38 starts at 304 and is the last one a 40-character line can fill.
      ASSERT_LE(left, 304);
      for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
          ASSERT_EQ(Pixel(left + 7 - s, 183 - r), Printed(static_cast<int>(k), r, s) ? 45 : 0)
              << "'" << line[k - 1] << "' of '" << line << "', cell row " << r << ", pixel " << s;
    }
    // Nothing else below the bottom rule, and the last character leaves no reflection.
    for (int y = 176; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // These pixels were compared above; what is left, including rows 184 to 199 under the used
        // slots, has to be black.
        if (x < 8 * slot && y <= 183) continue;
        ASSERT_EQ(Pixel(x, y), 0) << "'" << line << "' (" << x << ", " << y << ")";
      }
    EXPECT_EQ(Rules(), rules_before) << line;
    Erase();
    EXPECT_EQ(Rules(), rules_before) << line;
    FillReflectionArea(0);  // the erase may leave row 176 behind
  }
}

TEST_F(Typewriter, ALineOfImagesReflectsAllButItsLastCharacter) {
  const std::string line = "AJRJUIGHWGB.?!  Whoops! I kinda slipped ";
  TypeLine(line);
  EXPECT_EQ(typewriter.ReflectX, 312) << "39 glyphs, the last at x = 304";
  UseLine("AB");
  typewriter.ReflectX = 0;
  typewriter.TypedLength = 1;
  typewriter.LineComplete = typewriter.TypingHalted = Flag::no;
  // The reset by hand leaves the first line's pixels in place, so the screen is cleared too. That
  // also removes the rules, which is why the check below can start at row 175.
  screen.ClearScreen();
  Step();
  Step();
  ExpectPrinted(2, 'B');
  EXPECT_EQ(typewriter.ReflectX, 8);
  for (int y = 175; y < 200; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(Pixel(x, y), 0) << "(" << x << ", " << y << ")";
}

TEST_F(Typewriter, EraseClearsTheTextAndTheRowsEachBlockOwns) {
  for (const std::string line :
       {"gjpqy wxz Ab#c ", " ", "", "Hello everyone! This is my (Quillo3's)  ", "~#~a "}) {
    TypeLine(line);
    // Colour 7 replaces the reflection, so an erased pixel reads 0 and an untouched one 7; over a
    // black background the extent of the erase could not be seen.
    FillReflectionArea(7);
    Erase();
    EXPECT_EQ(typewriter.ReflectX, 0) << line;
    EXPECT_EQ(typewriter.TypedLength, 1) << line;
    for (int column = 1; column <= 40; ++column)
      EXPECT_TRUE(TopCellBlank(column)) << "'" << line << "' " << column;

    // Zero can serve as the mark because a real block starts at row 176 or 177.
    std::array<int, 320> erase_row{};  // 0: not erased
    int slot = 0;
    // The loop takes in the last character as well: it has no reflection, yet the erase clears a
    // block for it if it has an image.
    for (char ch : line)
      if (HasImage(ch)) erase_row[static_cast<std::size_t>(8 * slot++)] = EraseRow(ch);
    for (int x = 0; x < 320; ++x) {
      // Rounds x down to the start of its slot, where the row is stored: x = 13 looks at entry 8.
      const int top = erase_row[static_cast<std::size_t>(x - x % 8)];
      for (int y = 176; y <= 187; ++y) {
        // Ten rows count as erased: a top of 177 covers 177 to 186 and leaves row 187 at colour 7.
        const bool erased = top != 0 && y >= top && y <= top + 9;
        ASSERT_EQ(Pixel(x, y), erased ? 0 : 7) << "'" << line << "' (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(Rules(), rules_before) << line;

    // The text colour is back at 15.
    screen.MoveCursor(1, 1);
    // Nothing sets a colour between the erase and this print, so a white H shows that the erase
    // put 15 back.
    screen.PrintText("H", display::LineEnd::no);
    ExpectPrinted(1, 'H');
    screen.ClearScreen();
    scene::DrawTopRule(screen);
    scene::DrawBottomRule(screen);
  }
}

TEST_F(Typewriter, EraseLeavesRow176OfCharactersWithoutDescenders) {
  const std::string line = "Jumpy gwaxy Fox! ";
  TypeLine(line);
  std::array<int, 320> row_176{};
  // Taken after typing and before the erase, since the lit pixels differ from column to column.
  for (int x = 0; x < 320; ++x) row_176[static_cast<std::size_t>(x)] = Pixel(x, 176);
  Erase();
  int slot = 0;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const char ch = line[k - 1];
    if (!HasImage(ch)) continue;
    const int left = 8 * slot++;
    for (int x = left; x < left + 8; ++x)
      EXPECT_EQ(Pixel(x, 176), EraseRow(ch) == 176 ? 0 : row_176[static_cast<std::size_t>(x)])
          << "'" << ch << "' x " << x;
  }
  for (int y = 177; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0) << "(" << x << ", " << y << ")";
}

TEST_F(Typewriter, LinesThatCompleteAtTheFirstStep) {
  for (const std::string line : {"", " ", "X"}) {
    screen.ClearScreen();
    scene::DrawTopRule(screen);
    scene::DrawBottomRule(screen);
    // Copied after the rules are drawn, so they belong to the picture that has to stay unchanged.
    const auto before = pc.vga().pixels();
    UseLine(line);
    typewriter.TypedLength = 1;
    typewriter.ReflectX = 0;
    typewriter.LineComplete = typewriter.TypingHalted = Flag::no;
    Step();
    EXPECT_EQ(typewriter.LineComplete, Flag::ok) << "'" << line << "'";
    EXPECT_EQ(typewriter.TypingHalted, Flag::ok) << "'" << line << "'";
    EXPECT_EQ(typewriter.ReflectX, 0) << "'" << line << "'";
    EXPECT_EQ(typewriter.TypedLength, 1) << "'" << line << "'";
    // Starts at row 8 because the rows above are where the X may appear; they are checked
    // separately below.
    for (int y = 8; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(Pixel(x, y), before[static_cast<std::size_t>(y * 320 + x)])
            << "'" << line << "' (" << x << ", " << y << ")";
    if (line == "X") {
      ExpectPrinted(1, 'X');
    } else {
      EXPECT_TRUE(TopCellBlank(1));
    }
  }
}

TEST_F(Typewriter, AHaltedStepDoesNothing) {
  UseLine("Hello ");
  // TypingHalted alone blocks the step here: the line is not complete and still has characters to
  // type.
  typewriter.TypingHalted = Flag::ok;
  const auto before = pc.vga().pixels();
  Step();
  EXPECT_EQ(pc.vga().pixels(), before);
  EXPECT_EQ(typewriter.TypedLength, 1);
  EXPECT_EQ(typewriter.ReflectX, 0);
}

TEST(MessageLines, AreReadFromTheDataTableAfterThePalette) {
  // Entry 0 is empty so that the indices match the message lines, which count from 1.
  const std::array<std::string_view, 22> expected = {
      "",
      "Hello everyone! This is my (Quillo3's)  ",
      "first demo called...  ",
      "Silver Lagoon!   ",
      "You could probally tell why I named it  ",
      "that... Right?   ",
      "The nice music you are listening to  ",
      "was kindly provided by:  ",
      "Amber Cadence of the Night Forge!  ",
      "Some greetings go to...  ",
      "All of the NF members for inspiring  ",
      "me to make demos! Thanks guys! :)  ",
      "If you think you'd be interested in  ",
      "helping me do stuff with future demos.. ",
      "Look at the ending message box after  ",
      "you quit...  ",
      "(Cool mirror effect, huh?) :)  ",
      " ",
      "AJRJUIGHWGB.?!  Whoops! I kinda slipped ",
      "on the keyboard there...  ",
      "And now for your convenience...  ",
      "I'll re-scroll the text...  ",
  };
  testing_support::TestPc machine;
  display::Display screen(machine.pc);
  scene::TypewriterState typewriter;
  typewriter.LineCount = 21;
  // The table is read strictly in sequence: first the line count, then the palette, then the
  // messages. The count keeps the leading space it has in the data.
  EXPECT_EQ(screen.ReadDataItem(), " 21");
  // Three components for each of 256 colours have to be consumed before the next item is the first
  // message.
  for (int component = 1; component <= 768; ++component) screen.ReadDataItem();
  typewriter.MessageLines.assign(22, {});
  // Any value but 1 will do: it shows that reading the lines sets CurrentLine back to the first.
  typewriter.CurrentLine = 5;
  scene::ReadMessageLines(screen, typewriter);
  EXPECT_EQ(typewriter.CurrentLine, 1);
  for (std::size_t k = 1; k <= 21; ++k)
    EXPECT_EQ(typewriter.MessageLines[k], expected[k]) << "line " << k;
}

}  // namespace

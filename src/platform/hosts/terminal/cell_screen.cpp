// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/cell_screen.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/vga/cp437.hpp"

namespace platform::hosts::terminal {

namespace {

// Squared, as it is only compared with other distances; the largest, 3 * 255 * 255 = 195075, fits
// an int.
int Distance(Rgb8 a, Rgb8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// xterm's 256 colours: the 6x6x6 cube from 16 and the grey ramp from 232.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Takes 16 to 255 only; a lower index would make `cube` negative. Index 208 is cube 192, so levels
// 5, 2, 0: 255, 135, 0. The greys run from 8 at 232 to 238 at 255.
Rgb8 Colour256(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int cube = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube / 36)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube % 6)])};
}

// The 16 ANSI colours as the VGA showed them.
constexpr std::array<Rgb8, 16> kAnsi16 = {{{0, 0, 0},       {170, 0, 0},    {0, 170, 0},
                                           {170, 85, 0},    {0, 0, 170},    {170, 0, 170},
                                           {0, 170, 170},   {170, 170, 170}, {85, 85, 85},
                                           {255, 85, 85},   {85, 255, 85},  {255, 255, 85},
                                           {85, 85, 255},   {255, 85, 255}, {85, 255, 255},
                                           {255, 255, 255}}};

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  out.append(digits, static_cast<std::size_t>(length));
}

bool Contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

// The colour the terminal shows for each colour asked for, remembered over one screen: a screen
// has few colours, and the nearest of 256 takes a search.
class ShownColours {
 public:
  explicit ShownColours(ColourDepth depth) : depth_(depth) {}

  // Whether the terminal shows the two alike: with 256 or 16 colours, many come out the same.
  bool Alike(Rgb8 a, Rgb8 b) {
    // The depth is tested before Index is called, since Index knows only the two palettes and
    // would treat true colour as 16 colours.
    return a == b || (depth_ != ColourDepth::TrueColour && Index(a) == Index(b));
  }
  bool Alike(const Cell& a, const Cell& b) {
    return a.character == b.character && Alike(a.foreground, b.foreground) && Alike(a.background, b.background);
  }

 private:
  struct Slot {
    std::uint32_t key = 0;  // the colour + 1; 0 for none yet
    int index = 0;
  };
  int Index(Rgb8 colour) {
    // The + 1 keeps black, whose packed value is 0, from matching a slot that is still empty.
    const std::uint32_t key = (std::uint32_t{colour.r} << 16 | std::uint32_t{colour.g} << 8 | colour.b) + 1;
    // The top six bits of the 32-bit product choose one of 64 slots. Colours that share a slot
    // replace each other, which costs a new search but never gives a wrong index, as the full key
    // is compared.
    Slot& slot = slots_[(key * 2'654'435'761u) >> (32 - kSlotBits)];
    if (slot.key != key) slot = {key, depth_ == ColourDepth::Indexed256 ? Nearest256(colour) : Nearest16(colour)};
    return slot.index;
  }
  static constexpr int kSlotBits = 6;
  ColourDepth depth_;
  std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

}  // namespace

// The richest depth is tested first, so COLORTERM=truecolor wins over a TERM of xterm-256color.
// Either variable may be null, and with no match the answer is 16 colours.
ColourDepth ColourDepthOf(const char* colorterm, const char* term) {
  if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit") || Contains(term, "direct")) {
    return ColourDepth::TrueColour;
  }
  if (Contains(term, "256")) return ColourDepth::Indexed256;
  return ColourDepth::Indexed16;
}

// The search leaves out 0 to 15, which terminals let their users redefine. On a tie the lower
// index stays, so the cube wins over the grey ramp.
int Nearest256(Rgb8 colour) {
  int best = 16;
  for (int index = 16; index < 256; ++index) {
    if (Distance(Colour256(index), colour) < Distance(Colour256(best), colour)) best = index;
  }
  return best;
}

int Nearest16(Rgb8 colour) {
  int best = 0;
  for (int index = 1; index < 16; ++index) {
    if (Distance(kAnsi16[static_cast<std::size_t>(index)], colour) <
        Distance(kAnsi16[static_cast<std::size_t>(best)], colour)) {
      best = index;
    }
  }
  return best;
}

// Sends only the half of the pen that would look different. An unset colour means the pen is
// unknown, so it is always sent.
void CellWriter::AppendColours(const Cell& cell, std::string& out) {
  ShownColours shown(depth_);
  const bool new_foreground = !foreground_ || !shown.Alike(*foreground_, cell.foreground);
  const bool new_background = !background_ || !shown.Alike(*background_, cell.background);
  if (!new_foreground && !new_background) return;
  out += "\x1b[";
  const auto append = [&](Rgb8 colour, bool fore) {
    switch (depth_) {
      case ColourDepth::TrueColour:
        out += fore ? "38;2;" : "48;2;";
        AppendNumber(out, colour.r);
        out += ';';
        AppendNumber(out, colour.g);
        out += ';';
        AppendNumber(out, colour.b);
        break;
      case ColourDepth::Indexed256:
        out += fore ? "38;5;" : "48;5;";
        AppendNumber(out, Nearest256(colour));
        break;
      case ColourDepth::Indexed16: {
        const int index = Nearest16(colour);
        // The bright half sits 60 higher: index 12 is 30 + 4 + 60 = 94 as foreground and 104 as
        // background.
        AppendNumber(out, (fore ? 30 : 40) + (index & 7) + (index >= 8 ? 60 : 0));
        break;
      }
    }
  };
  if (new_foreground) append(cell.foreground, true);
  if (new_foreground && new_background) out += ';';
  if (new_background) append(cell.background, false);
  out += 'm';
  // Both are stored, even if one was not sent: that one is shown alike with the old, so the record
  // still holds for the terminal.
  foreground_ = cell.foreground;
  background_ = cell.background;
}

void CellWriter::Write(const CellGrid& screen, std::string& out) {
  const bool whole = !shown_ || shown_->columns != screen.columns || shown_->rows != screen.rows;
  // Whatever made the old screen invalid may have changed the pen too, so the first cell sends
  // both colours.
  if (whole) {
    foreground_.reset();
    background_.reset();
  }
  ShownColours shown(depth_);
  for (int row = 0; row < screen.rows; ++row) {
    // Starting from -1 makes the first cell sent on each row position the cursor, so nothing
    // depends on how the terminal wraps after its last column.
    int cursor_column = -1;  // where the terminal's cursor is on this row, -1 = elsewhere
    for (int column = 0; column < screen.columns; ++column) {
      const Cell& cell = screen.at(row, column);
      // What the terminal shows there already is not sent again. shown_ keeps the colours
      // asked for, each shown alike with what the terminal has.
      if (!whole && shown.Alike(shown_->at(row, column), cell)) continue;
      // A cell right after one just written needs no move, as writing it advanced the cursor.
      // Otherwise the position is sent counting from 1: row 2, column 5 goes out as 3;6.
      if (cursor_column != column) {
        out += "\x1b[";
        AppendNumber(out, row + 1);
        out += ';';
        AppendNumber(out, column + 1);
        out += 'H';
      }
      AppendColours(cell, out);
      vga::AppendUtf8(out, cell.character);
      cursor_column = column + 1;
    }
  }
  // Skipped cells are taken over as well. Being alike means an equal colour or an equal palette
  // index, so small changes over many screens cannot add up to a visible difference that goes
  // unsent.
  shown_ = screen;
}

}  // namespace platform::hosts::terminal

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A terminal's screen as cells of a character and two colours, and the writer that brings the
// terminal from what it shows to a new screen sending only the cells that changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::hosts::terminal {

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct Cell {
  char32_t character = U' ';
  Rgb8 foreground;
  Rgb8 background;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// How many colours the terminal takes, from COLORTERM and TERM.
enum class ColourDepth { TrueColour, Indexed256, Indexed16 };
ColourDepth ColourDepthOf(const char* colorterm, const char* term);

// Sizes and indices are taken in size_t: a terminal may claim 65535x65535 cells, whose count
// overflows an int (the host clamps what it draws; see TerminalSizeOf).
struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<Cell> cells;  // row by row
  CellGrid() = default;
  CellGrid(int width, int height, Cell fill = {})
      : columns(std::max(width, 0)),
        rows(std::max(height, 0)),
        cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), fill) {}
  Cell& at(int row, int column) { return cells[Index(row, column)]; }
  const Cell& at(int row, int column) const { return cells[Index(row, column)]; }

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  }
};

class CellWriter {
 public:
  explicit CellWriter(ColourDepth depth) : depth_(depth) {}

  // Appends to `out` what turns the terminal into `screen`: every cell after Forget(), or the
  // size changed; otherwise only those that differ from the last screen written.
  void Write(const CellGrid& screen, std::string& out);
  // The terminal no longer shows what was written (cleared, resized, drawn over).
  void Forget() { shown_.reset(); }

 private:
  void AppendColours(const Cell& cell, std::string& out);

  ColourDepth depth_;
  std::optional<CellGrid> shown_;
  std::optional<Rgb8> foreground_;  // the colours the terminal's pen has now
  std::optional<Rgb8> background_;
};

// The nearest of xterm's 256 colours (an index from 16) and of the 16 ANSI colours.
int Nearest256(Rgb8 colour);
int Nearest16(Rgb8 colour);

}  // namespace platform::hosts::terminal

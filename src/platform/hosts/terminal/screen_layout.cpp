// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/screen_layout.hpp"

#include <algorithm>
#include <string>

#include "platform/vga/cp437.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts::terminal {

// Works out where a picture or the text screen lands in a terminal, and draws the text screen into
// a grid of cells. TerminalSizeOf bounds what the terminal claims; GraphicsRect fits a 4:3 picture
// into such a size, and ImageRect narrows the size first and then relies on GraphicsRect. For
// text, DrawTextScreen centres the screen or, when it does not fit, picks the rows by the last one
// holding text and adds a note.
TerminalSize TerminalSizeOf(std::size_t columns, std::size_t rows, std::size_t width_px,
                            std::size_t height_px) {
  TerminalSize size;
  // Returns the default size and keeps the divisions below from dividing by zero.
  if (columns == 0 || rows == 0) return size;
  // The cells' pixels from the whole terminal, before its size is clamped.
  const std::size_t cell_w = width_px / columns, cell_h = height_px / rows;
  // Both cell dimensions are kept or neither, so one implausible value leaves both at 0, meaning
  // not told.
  if (cell_w > 0 && cell_h > 0 && cell_w <= kLargestCellWidthPx && cell_h <= kLargestCellHeightPx) {
    size.cell_width_px = static_cast<int>(cell_w);
    size.cell_height_px = static_cast<int>(cell_h);
  }
  size.columns = static_cast<int>(std::min<std::size_t>(columns, kLargestColumns));
  size.rows = static_cast<int>(std::min<std::size_t>(rows, kLargestRows));
  return size;
}

CellRect GraphicsRect(const TerminalSize& size) {
  if (size.columns <= 0 || size.rows <= 0) return {};
  const bool known = size.cell_width_px > 0 && size.cell_height_px > 0;
  const long cell_w = known ? size.cell_width_px : 1;
  const long cell_h = known ? size.cell_height_px : 2;
  // width_cells * cell_w : height_cells * cell_h = 4 : 3
  long columns = std::min<long>(size.columns, size.rows * cell_h * 4 / (3 * cell_w));
  // Adding half the divisor rounds to nearest. For 80x25 cells of unknown size, columns are
  // min(80, 25 * 2 * 4 / 3) = 66 and rows (66 * 3 + 4) / 8 = 25.
  long rows = (columns * cell_w * 3 + 2 * cell_h) / (4 * cell_h);
  columns = std::max<long>(columns, 1);
  // Rounding and very flat terminals must neither exceed the height nor leave a picture without
  // rows.
  rows = std::clamp<long>(rows, 1, size.rows);
  CellRect rect;
  rect.columns = static_cast<int>(columns);
  rect.rows = static_cast<int>(rows);
  rect.left = (size.columns - rect.columns) / 2;
  rect.top = (size.rows - rect.rows) / 2;
  return rect;
}

CellRect ImageRect(const TerminalSize& size) {
  constexpr int kLargestWidthPx = 640, kLargestHeightPx = 480;
  if (size.columns <= 0 || size.rows <= 0) return {};
  TerminalSize within = size;
  if (within.cell_width_px <= 0 || within.cell_height_px <= 0) {
    within.cell_width_px = kAssumedCellWidthPx;
    within.cell_height_px = kAssumedCellHeightPx;
  }
  // With 10x20 cells the limits are 640 / 10 = 64 columns and 480 / 20 = 24 rows; a cell larger
  // than the limit still gets one.
  within.columns = std::min(size.columns, std::max(1, kLargestWidthPx / within.cell_width_px));
  // The last row stays free: a terminal that moves the cursor below an image scrolls when the
  // image ends on it.
  within.rows = std::min(std::max(1, size.rows - 1), std::max(1, kLargestHeightPx / within.cell_height_px));
  CellRect rect = GraphicsRect(within);
  // GraphicsRect centred the picture in the narrowed size, so it is centred again in the real one.
  // With two rows or more, the last still stays free: 24 rows in 25 start at row 0.
  rect.left = (size.columns - rect.columns) / 2;
  rect.top = (size.rows - rect.rows) / 2;
  return rect;
}

Rgb8 TextColour(const vga::Vga& vga, int colour) {
  // A text colour is not a DAC index itself: its low four bits pick an entry of the attribute map,
  // and that names the DAC register.
  const vga::Rgb6& dac = vga.dac()[vga::kTextAttributeMap[static_cast<std::size_t>(colour & 0x0F)]];
  return {vga::Expand6To8(dac.r), vga::Expand6To8(dac.g), vga::Expand6To8(dac.b)};
}

namespace {

// Blank as the monitor shows it: no glyph, on black.
bool IsBlank(const vga::TextCell& cell) {
  const bool no_glyph = cell.code == 0x00 || cell.code == 0x20 || cell.code == 0xFF;
  // Bits 4 to 6 are the background, so a space on a coloured background counts as text.
  return no_glyph && (cell.attribute & 0x70) == 0;
}

bool RowHoldsText(const vga::Vga& vga, int row) {
  for (int column = 0; column < vga::kTextColumns; ++column) {
    if (!IsBlank(vga.cell(row, column))) return true;
  }
  return false;
}

}  // namespace

int TextCursorRow(const vga::Vga& vga) {
  for (int row = vga::kTextRows - 1; row >= 0; --row) {
    // Capped at the last row, as there is none below it; a wholly blank screen gives row 0.
    if (RowHoldsText(vga, row)) return std::min(row + 1, vga::kTextRows - 1);
  }
  return 0;
}

int FirstTextRowShown(const vga::Vga& vga, int rows_shown) {
  if (rows_shown <= 0 || rows_shown >= vga::kTextRows) return 0;
  // With the cursor on row 20 and 10 rows shown, the first is 20 - 10 + 1 = 11, so rows 11 to 20
  // show.
  return std::max(0, TextCursorRow(vga) - rows_shown + 1);
}

void DrawTextScreen(const vga::Vga& vga, CellGrid& screen) {
  std::fill(screen.cells.begin(), screen.cells.end(), Cell{U' ', {}, {}});
  // One short dimension is enough: a 60x40 terminal counts as clipped though all 25 rows fit.
  const bool clipped = screen.columns < vga::kTextColumns || screen.rows < vga::kTextRows;
  // A clipped screen gives its last row to the note, so a terminal one row high shows no text
  // rows.
  const int rows = clipped ? std::min(vga::kTextRows, screen.rows - 1) : vga::kTextRows;
  const int columns = std::min(vga::kTextColumns, screen.columns);
  const int first_row = clipped ? FirstTextRowShown(vga, rows) : 0;
  const int top = clipped ? 0 : (screen.rows - vga::kTextRows) / 2;
  const int left = clipped ? 0 : (screen.columns - vga::kTextColumns) / 2;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const vga::TextCell& text = vga.cell(first_row + row, column);
      // Bit 7 is blink, not a bright background, as the monitor shows it.
      screen.at(top + row, left + column) = {vga::Cp437ToUnicode(text.code),
                                             TextColour(vga, text.attribute & 0x0F),
                                             TextColour(vga, (text.attribute >> 4) & 0x07)};
    }
  }
  // Without a row the note would be written at row -1.
  if (!clipped || screen.rows < 1) return;
  // Rows counted from 1, as a user reads them.
  std::string note = "terminal " + std::to_string(screen.columns) + "x" + std::to_string(screen.rows) +
                     " is smaller than 80x25";
  // The range appears only when rows are cut. At 80x20 with the cursor on row 24, 19 rows show
  // from row 6, noted as 7-25.
  if (rows > 0 && rows < vga::kTextRows) {
    note += ": rows " + std::to_string(first_row + 1) + "-" + std::to_string(first_row + rows) + " shown";
  }
  const Cell ink{U' ', {0, 0, 0}, {255, 255, 85}};
  // The whole row is painted, so the bar spans the width; a note longer than that is cut.
  for (int column = 0; column < screen.columns; ++column) {
    Cell cell = ink;
    if (column < static_cast<int>(note.size())) cell.character = static_cast<char32_t>(note[static_cast<std::size_t>(column)]);
    screen.at(screen.rows - 1, column) = cell;
  }
}

}  // namespace platform::hosts::terminal

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the PC's screen goes in a terminal of a given size: the text screen cell for cell,
// centred (cut, and scrolled to the cursor, with a note, when the terminal is too small); the graphics screen scaled
// to the largest 4:3 picture that fits, centred.
#include <cstddef>

#include "platform/hosts/terminal/cell_screen.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts::terminal {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  int cell_width_px = 0;  // 0 when the terminal does not say
  int cell_height_px = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The pixels of a cell taken where the terminal does not tell them.
inline constexpr int kAssumedCellWidthPx = 10;
inline constexpr int kAssumedCellHeightPx = 20;

// The most cells drawn: a terminal that claims more (a pty can be given 65535x65535) shows the
// demo in its top left part of this size. More than any real terminal has (an 8K display in an
// 8-pixel font is 960 columns), few enough that a screen of cells stays a few MB.
inline constexpr int kLargestColumns = 1024;
inline constexpr int kLargestRows = 512;
// The largest cell believed; a terminal claiming larger ones is taken as not telling.
inline constexpr int kLargestCellWidthPx = 128;
inline constexpr int kLargestCellHeightPx = 256;

// The size to draw in for a terminal that says it has `columns` x `rows` cells over
// `width_px` x `height_px` pixels (0 where it does not say): 80x25 when it gives no size.
TerminalSize TerminalSizeOf(std::size_t columns, std::size_t rows, std::size_t width_px,
                            std::size_t height_px);

struct CellRect {
  int left = 0, top = 0, columns = 0, rows = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The 4:3 picture's cells. Cells are taken as twice as high as wide when the terminal does not
// give its pixel size.
CellRect GraphicsRect(const TerminalSize& size);
// The same for a sixel image, at most 640x480 pixels (every pixel of the screen twice over,
// where a window-filling image costs several times the bytes and CPU for no more detail) and
// above the terminal's last row.
CellRect ImageRect(const TerminalSize& size);

// The row the text cursor is taken to stand on: the one below the last row holding text, as
// every line the demo prints ends with a line end (the last row once the screen has scrolled).
int TextCursorRow(const vga::Vga& vga);

// The first of `rows_shown` consecutive text rows that a short terminal shows: the top rows
// while the cursor row is among them, else the rows ending with it, so a question being asked
// and its answers stay in sight.
int FirstTextRowShown(const vga::Vga& vga, int rows_shown);

// The text screen's cells in `screen` (the terminal's size): colours from the DAC through the
// attribute map, as the monitor shows them. A terminal smaller than 80x25 shows the left columns
// of the rows near the cursor, and on its last row the size it has and the size it needs.
void DrawTextScreen(const vga::Vga& vga, CellGrid& screen);

// The colours of a text attribute's foreground and background, from the DAC.
Rgb8 TextColour(const vga::Vga& vga, int colour);

}  // namespace platform::hosts::terminal

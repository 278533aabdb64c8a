// SPDX-License-Identifier: GPL-2.0-or-later
// terminal_picture FILE.png COLUMNS ROWS SECONDS: the demo in the terminal host on a
// pseudo-terminal, the screen libvterm shows after SECONDS drawn as a PNG in the VGA's 8x16
// font. Makes the README's picture (scripts/terminal-picture.sh).
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/capture/png_writer.hpp"
#include "platform/hosts/terminal/pty_terminal.hpp"
#include "platform/vga/cp437.hpp"
#include "platform/vga/fonts.hpp"
#include "platform/vga/render.hpp"

namespace {

// Searches the codes from 1 up, so the lowest match wins and code 0 is never returned; a character
// outside CP437 is drawn as '?'.
std::uint8_t Cp437CodeOf(char32_t c) {
  for (int code = 1; code < 256; ++code) {
    if (platform::vga::Cp437ToUnicode(static_cast<std::uint8_t>(code)) == c) return static_cast<std::uint8_t>(code);
  }
  return '?';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FILE.png COLUMNS ROWS SECONDS\n", argv[0]);
    return 2;
  }
  const int columns = std::stoi(argv[2]), rows = std::stoi(argv[3]);
  testing_support::PtyTerminal terminal(
      {"--terminal", "--keys", "3 0", "--time-of-day", "43200", "--stop-after", argv[4]}, columns, rows);
  const int status = terminal.Wait(std::chrono::seconds(600));
  const auto& cells = terminal.last_alternate_screen();
  // Status 3 is how a run ended by --stop-after exits. The size check also guards the loops below,
  // which index the snapshot by row * columns + column.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 3 || cells.size() != static_cast<std::size_t>(columns * rows)) {
    std::fprintf(stderr, "the run did not end by --stop-after (wait status %d)\n", status);
    return 1;
  }
  platform::vga::RgbFrame frame;
  // Each cell becomes one 8x16 glyph, so 80x25 cells make a 640x400 picture.
  frame.width = columns * 8;
  frame.height = rows * 16;
  frame.rgb.resize(static_cast<std::size_t>(frame.width * frame.height * 3));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const testing_support::ShownCell& cell = cells[static_cast<std::size_t>(row * columns + column)];
      const auto glyph = platform::vga::fonts::Glyph8x16(Cp437CodeOf(cell.character));
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          // The highest bit of a glyph row is its leftmost pixel, hence the shift by 7 - x.
          const bool ink = (glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
          const std::uint8_t* colour = ink ? cell.fg : cell.bg;
          // Three bytes a pixel, rows from the top. With 80 columns, pixel x = 4, y = 3 of the
          // cell at row 1, column 2 starts at byte (19 * 640 + 20) * 3 = 36540.
          std::uint8_t* pixel = &frame.rgb[static_cast<std::size_t>(((row * 16 + y) * frame.width + column * 8 + x) * 3)];
          pixel[0] = colour[0], pixel[1] = colour[1], pixel[2] = colour[2];
        }
      }
    }
  }
  if (const platform::Result<void> written = platform::capture::WriteRgbPng(argv[1], frame); !written) {
    std::fprintf(stderr, "%s\n", written.failure().reason.c_str());
    return 1;
  }
  return 0;
}

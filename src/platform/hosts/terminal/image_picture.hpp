// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics screen as sixel or kitty images within a byte budget. A sixel picture is kept up
// to date by sending again only the cells that changed, where the terminal tells its cell size
// (elsewhere the cells an image covers are not known); a kitty picture, and any change of a
// colour on the screen, go whole. Each goes out only once the budget covers it; a later screen
// takes the place of one that waited.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/failure.hpp"
#include "platform/hosts/terminal/byte_budget.hpp"
#include "platform/hosts/terminal/picture_mode.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts::terminal {

class ImagePicture {
 public:
  explicit ImagePicture(PictureMode mode) : mode_(mode) {}  // Sixel or Kitty

  // The picture's cells in a terminal of `size`.
  CellRect Rect(const TerminalSize& size) const;
  // Appends to `out` what brings the terminal's picture to `vga`'s screen when `budget` covers
  // it at `now_ns`: true once the terminal shows that screen, false while it waits for a later
  // call. Fails only when the picture cannot be made.
  Result<bool> Draw(const vga::Vga& vga, const TerminalSize& size, ByteBudget& budget,
                    std::int64_t now_ns, std::string& out);
  // Appends what takes the picture off the terminal where clearing the screen is not enough;
  // the next picture goes whole.
  void Remove(std::string& out);

 private:
  struct Sent {
    vga::GraphicsMemory pixels;
    vga::Dac dac;
    TerminalSize size;
  };
  Result<std::string> Whole(const vga::Vga& vga, const CellRect& rect,
                            const TerminalSize& size) const;
  // The changed cells as sixel images; nullopt where sending the whole picture is cheaper.
  std::optional<std::string> ChangedCells(const vga::Vga& vga, const CellRect& rect,
                                          const TerminalSize& size) const;

  PictureMode mode_;
  std::optional<Sent> sent_;     // what the terminal shows
  std::size_t whole_bytes_ = 0;  // the last whole picture's size: the next one's estimate
};

}  // namespace platform::hosts::terminal

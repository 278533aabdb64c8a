// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The 320x200 graphics screen through libchafa as a sixel or kitty image, where the terminal
// has them; elsewhere as half blocks (half_blocks.hpp).
#include <memory>
#include <string>

#include "platform/hosts/terminal/cell_screen.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts::terminal {

enum class PictureMode { HalfBlocks, Sixel, Kitty };

// What the terminal named by the environment can show, from libchafa's terminal database.
PictureMode DetectPictureMode();

class ChafaPicture {
 public:
  explicit ChafaPicture(PictureMode mode);
  ~ChafaPicture();
  ChafaPicture(const ChafaPicture&) = delete;
  ChafaPicture& operator=(const ChafaPicture&) = delete;

  PictureMode mode() const { return mode_; }
  // The sequence that draws the picture at `rect`, cursor movement included.
  std::string Image(const vga::RgbFrame& frame, const CellRect& rect, const TerminalSize& size);

 private:
  struct Chafa;  // libchafa's objects
  void Prepare(const CellRect& rect, const TerminalSize& size);

  PictureMode mode_;
  std::unique_ptr<Chafa> chafa_;
};

}  // namespace platform::hosts::terminal

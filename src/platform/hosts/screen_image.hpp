// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The adapter's screen as 32-bit pixels, the form the window and the page take, and which parts
// of it changed since the last update, so that a picture drawn on the CPU redoes only those.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/vga/render.hpp"
#include "platform/hosts/face.hpp"
#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

using vga::ColumnSpan;
using vga::RowChanges;
using vga::XrgbImage;

class ScreenImage {
 public:
  // Brings the image up to `vga`, in the colours vga::Render gives; false when that changed
  // no pixel.
  bool Update(const vga::Vga& vga);
  const XrgbImage& image() const { return image_; }
  // Per row of the image, the columns the last Update changed.
  const RowChanges& changes() const { return changes_; }
  // Takes `screen`'s picture and changes alone, to stamp and show: the rest (what the picture
  // was made from) is the original's, and copying it at every frame costs more than the picture.
  void CopyPicture(const ScreenImage& screen) {
    image_ = screen.image_;
    changes_ = screen.changes_;
  }
  // Draws `message` in a box along the bottom of the image, over the screen, in the VGA font,
  // cut to fit; every row counts as changed. For a copy a face shows, never a capture.
  void Stamp(std::string_view message);
  // Draws the inspector in a box at the top: its lines, then the DAC as a strip of 256 colours
  // with a mark under each entry that changed. What counts as changed in the box is what differs
  // from the box this image was last stamped with: the picture it goes over is that stamp's.
  void Stamp(const Inspection& inspection);

 private:
  bool UpdateGraphics(const vga::Vga& vga);
  bool UpdateText(const vga::Vga& vga);
  bool Resize(int width, int height);  // true when the size changed

  XrgbImage image_;
  RowChanges changes_;
  std::optional<vga::VideoMode> mode_;  // of the image; none before the first update
  vga::Dac dac_{};
  vga::GraphicsMemory indices_{};  // the graphics screen the image shows
  std::optional<std::uint64_t> screen_id_;  // of the Vga it was last brought up to
  vga::RowMarks row_marks_{};               // that Vga's, then
  vga::TextMemory cells_{};        // the text screen the image shows
  vga::RgbFrame text_frame_;
  std::vector<std::uint32_t> text_row_;
  std::vector<std::uint32_t> last_box_;  // the inspector as last stamped
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The adapter's screen as 32-bit pixels, the form the window and the page take, and which parts
// of it changed since the last update, so that a picture drawn on the CPU redoes only those.
#include <optional>
#include <span>
#include <vector>

#include "platform/vga/render.hpp"
#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

using vga::ColumnSpan;
using vga::XrgbImage;

class ScreenImage {
 public:
  // Brings the image up to `vga`, in the colours vga::Render gives.
  void Update(const vga::Vga& vga);
  const XrgbImage& image() const { return image_; }
  // Per row of the image, the columns the last Update changed.
  std::span<const ColumnSpan> changes() const { return changes_; }

 private:
  void UpdateGraphics(const vga::Vga& vga);
  void UpdateText(const vga::Vga& vga);
  bool Resize(int width, int height);  // true when the size changed

  XrgbImage image_;
  std::vector<ColumnSpan> changes_;
  std::optional<vga::VideoMode> mode_;  // of the image; none before the first update
  vga::Dac dac_{};
  vga::GraphicsMemory indices_{};
  vga::RgbFrame text_frame_;
  std::vector<std::uint32_t> text_row_;
};

}  // namespace platform::hosts

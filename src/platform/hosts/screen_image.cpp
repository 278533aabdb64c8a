// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/screen_image.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform::hosts {

namespace {

constexpr std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | std::uint32_t{b};
}

// Where two equally long rows differ, from the first difference to the last.
template <typename T>
ColumnSpan Difference(std::span<const T> now, std::span<const T> before) {
  // Iterator algorithms, not ranges: clang 14 cannot build a reverse_view over a span of
  // libstdc++ 12, and emscripten's libc++ lacks the range algorithms.
  if (std::equal(now.begin(), now.end(), before.begin())) return {};  // one fast compare for most rows
  const auto first = std::mismatch(now.begin(), now.end(), before.begin()).first;
  const auto last = std::mismatch(now.rbegin(), now.rend(), before.rbegin(), before.rend()).first;
  return {static_cast<int>(first - now.begin()), static_cast<int>(now.rend() - last)};
}

}  // namespace

bool ScreenImage::Resize(int width, int height) {
  if (image_.width == width && image_.height == height) return false;
  image_.width = width;
  image_.height = height;
  image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  changes_.assign(static_cast<std::size_t>(height), {});
  return true;
}

void ScreenImage::Update(const vga::Vga& vga) {
  if (vga.mode() == vga::VideoMode::Graphics) {
    UpdateGraphics(vga);
  } else {
    UpdateText(vga);
  }
  mode_ = vga.mode();
}

void ScreenImage::UpdateGraphics(const vga::Vga& vga) {
  const bool resized = Resize(vga::kGraphicsWidth, vga::kGraphicsHeight);
  const bool whole = resized || mode_ != vga::VideoMode::Graphics;
  // A palette change (the scene cycles a few registers all the time) recolours only the pixels
  // of those registers: rows are compared in colour then, not redrawn whole.
  const bool recoloured = vga.dac() != dac_;
  std::array<std::uint32_t, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const vga::Rgb6& c = vga.dac()[i];
    colours[i] = Pack(vga::Expand6To8(c.r), vga::Expand6To8(c.g), vga::Expand6To8(c.b));
  }
  const std::span<const std::uint8_t> now(vga.pixels());
  const std::span<const std::uint8_t> before(indices_);
  constexpr std::size_t kWidth = vga::kGraphicsWidth;
  std::array<std::uint32_t, kWidth> coloured;
  for (int y = 0; y < vga::kGraphicsHeight; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * kWidth;
    const std::span<const std::uint8_t> row = now.subspan(start, kWidth);
    ColumnSpan& changed = changes_[static_cast<std::size_t>(y)];
    const std::span<std::uint32_t> out = image_.row(y);
    if (whole || recoloured) {
      for (std::size_t x = 0; x < kWidth; ++x) coloured[x] = colours[row[x]];
      changed = whole ? ColumnSpan{0, vga::kGraphicsWidth}
                      : Difference(std::span<const std::uint32_t>(coloured), std::span<const std::uint32_t>(out));
    } else {
      changed = Difference(row, before.subspan(start, kWidth));
      for (int x = changed.begin; x < changed.end; ++x) coloured[static_cast<std::size_t>(x)] = colours[row[static_cast<std::size_t>(x)]];
    }
    std::copy(coloured.begin() + changed.begin, coloured.begin() + changed.end, out.begin() + changed.begin);
  }
  indices_ = vga.pixels();
  dac_ = vga.dac();
}

void ScreenImage::UpdateText(const vga::Vga& vga) {
  vga::Render(vga, text_frame_);
  const bool whole = Resize(text_frame_.width, text_frame_.height) || mode_ != vga::VideoMode::Text;
  text_row_.resize(static_cast<std::size_t>(text_frame_.width));
  const std::uint8_t* rgb = text_frame_.rgb.data();
  for (int y = 0; y < image_.height; ++y) {
    for (std::uint32_t& pixel : text_row_) {
      pixel = Pack(rgb[0], rgb[1], rgb[2]);
      rgb += 3;
    }
    const std::span<std::uint32_t> out = image_.row(y);
    ColumnSpan& changed = changes_[static_cast<std::size_t>(y)];
    changed = whole ? ColumnSpan{0, image_.width}
                    : Difference(std::span<const std::uint32_t>(text_row_), std::span<const std::uint32_t>(out));
    std::copy(text_row_.begin(), text_row_.end(), out.begin());  // emscripten's libc++: no ranges
  }
}

}  // namespace platform::hosts

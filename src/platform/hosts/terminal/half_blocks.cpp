// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/half_blocks.hpp"

#include <array>
#include <cstdint>

#include "platform/vga/render.hpp"

namespace platform::hosts::terminal {

namespace {

// Shrinks or stretches the graphics screen into character cells, two picture pixels to a cell, by
// averaging the source pixels under each. Prepare works out which source columns and rows each
// part covers and keeps them until the rectangle changes; Draw then reads the palette afresh and
// fills the rectangle's cells in the grid.
constexpr char32_t kUpperHalf = U'\u2580';

// Source pixels [from, to) for each of `count` parts of `length`; never empty.
template <typename Span>
std::vector<Span> Spans(int length, int count) {
  std::vector<Span> spans(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Span& span = spans[static_cast<std::size_t>(i)];
    // Each part starts where the one before ends: 320 pixels in 3 parts give [0, 106), [106, 213)
    // and [213, 320).
    span.from = i * length / count;
    // With more parts than pixels some would be empty: 200 lines in 300 parts make part 0 [0, 0),
    // widened here to [0, 1).
    span.to = std::max((i + 1) * length / count, span.from + 1);
  }
  return spans;
}

}  // namespace

void HalfBlocks::Prepare(const CellRect& rect) {
  // The empty check makes the first call build the spans even if the rectangle equals the default
  // one.
  if (!columns_.empty() && prepared_ == rect) return;
  columns_ = Spans<Span>(vga::kGraphicsWidth, rect.columns);
  rows_ = Spans<Span>(vga::kGraphicsHeight, rect.rows * 2);
  prepared_ = rect;
}

void HalfBlocks::Draw(const vga::Vga& vga, const CellRect& rect, CellGrid& screen) {
  Prepare(rect);
  // Expanding the 256 colours once leaves a table lookup for each pixel.
  std::array<std::array<int, 3>, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const vga::Rgb6& dac = vga.dac()[i];
    palette[i] = {vga::Expand6To8(dac.r), vga::Expand6To8(dac.g), vga::Expand6To8(dac.b)};
  }
  const auto average = [&](const Span& across, const Span& down) {
    std::array<int, 3> sum{};
    for (int y = down.from; y < down.to; ++y) {
      for (int x = across.from; x < across.to; ++x) {
        const std::array<int, 3>& rgb = palette[vga.pixel(x, y)];
        sum[0] += rgb[0], sum[1] += rgb[1], sum[2] += rgb[2];
      }
    }
    // At least 1, as no span is empty, so the divisions below hold.
    const int count = (across.to - across.from) * (down.to - down.from);
    // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 9 / 4 = 2, not 1.
    return Rgb8{static_cast<std::uint8_t>((sum[0] + count / 2) / count),
                static_cast<std::uint8_t>((sum[1] + count / 2) / count),
                static_cast<std::uint8_t>((sum[2] + count / 2) / count)};
  };
  for (int row = 0; row < rect.rows; ++row) {
    const Span& upper = rows_[static_cast<std::size_t>(row * 2)];
    const Span& lower = rows_[static_cast<std::size_t>(row * 2 + 1)];
    for (int column = 0; column < rect.columns; ++column) {
      const Span& across = columns_[static_cast<std::size_t>(column)];
      screen.at(rect.top + row, rect.left + column) = {kUpperHalf, average(across, upper),
                                                       average(across, lower)};
    }
  }
}

}  // namespace platform::hosts::terminal

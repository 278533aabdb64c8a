// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/image_picture.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/hosts/terminal/kitty_image.hpp"
#include "platform/hosts/terminal/sixel_image.hpp"

namespace platform::hosts::terminal {

namespace {

// Changed cells this close together go as one image: an image's own bytes cost about a cell's.
constexpr int kMergeGapCells = 1;

bool KnowsCellSize(const TerminalSize& size) {
  return size.cell_width_px > 0 && size.cell_height_px > 0;
}

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// Whether a colour the screen shows is no longer the one sent.
bool ShownColourChanged(const vga::GraphicsMemory& pixels, const vga::Dac& sent,
                        const vga::Dac& now) {
  if (sent == now) return false;
  std::array<bool, 256> shown{};
  for (const std::uint8_t colour : pixels) shown[colour] = true;
  for (std::size_t colour = 0; colour < now.size(); ++colour) {
    if (shown[colour] && sent[colour] != now[colour]) return true;
  }
  return false;
}

// The first and last of `cells` cells of `cell_px` pixels each that show screen line `source`
// of `sources` scaled to `cells * cell_px` pixels; first > last for a line no pixel shows.
struct CellRange {
  int first = 0, last = -1;
};
std::vector<CellRange> CellsShowing(int sources, int cells, int cell_px) {
  const int pixels = cells * cell_px;
  std::vector<CellRange> ranges(static_cast<std::size_t>(sources));
  for (int source = 0; source < sources; ++source) {
    // Picture pixel p shows source p * sources / pixels.
    const int first_px = (source * pixels + sources - 1) / sources;
    const int last_px = ((source + 1) * pixels + sources - 1) / sources - 1;
    if (first_px <= last_px)
      ranges[static_cast<std::size_t>(source)] = {first_px / cell_px, last_px / cell_px};
  }
  return ranges;
}

}  // namespace

CellRect ImagePicture::Rect(const TerminalSize& size) const {
  // The terminal scales a kitty image itself, so it may fill the terminal at no cost.
  return mode_ == PictureMode::Kitty ? GraphicsRect(size) : ImageRect(size);
}

Result<std::string> ImagePicture::Whole(const vga::Vga& vga, const CellRect& rect,
                                        const TerminalSize& size) const {
  if (mode_ == PictureMode::Kitty) return KittyImage(vga.pixels(), vga.dac(), rect);
  const int cell_w = KnowsCellSize(size) ? size.cell_width_px : kAssumedCellWidthPx;
  const int cell_h = KnowsCellSize(size) ? size.cell_height_px : kAssumedCellHeightPx;
  const PictureSize picture{rect.columns * cell_w, rect.rows * cell_h};
  return MoveTo(rect.top, rect.left) +
         SixelImage(vga.pixels(), vga.dac(), picture, {0, 0, picture.width, picture.height});
}

std::optional<std::string> ImagePicture::ChangedCells(const vga::Vga& vga, const CellRect& rect,
                                                      const TerminalSize& size) const {
  const int cell_w = size.cell_width_px, cell_h = size.cell_height_px;
  const PictureSize picture{rect.columns * cell_w, rect.rows * cell_h};
  // Cell rows go by groups whose height is a whole number of six-pixel bands: a terminal that
  // rounds an image's height up to the band would otherwise cover cells below it.
  const int group_rows = 6 / std::gcd(cell_h, 6);
  const int groups = (rect.rows + group_rows - 1) / group_rows;
  const std::vector<CellRange> columns = CellsShowing(vga::kGraphicsWidth, rect.columns, cell_w);
  const std::vector<CellRange> rows = CellsShowing(vga::kGraphicsHeight, rect.rows, cell_h);

  std::vector<bool> changed(static_cast<std::size_t>(groups * rect.columns), false);
  const vga::GraphicsMemory& now = vga.pixels();
  const vga::GraphicsMemory& before = sent_->pixels;
  for (int y = 0; y < vga::kGraphicsHeight; ++y) {
    const std::size_t line = static_cast<std::size_t>(y * vga::kGraphicsWidth);
    if (std::memcmp(&now[line], &before[line], vga::kGraphicsWidth) == 0) continue;
    const CellRange& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < vga::kGraphicsWidth; ++x) {
      if (now[line + static_cast<std::size_t>(x)] == before[line + static_cast<std::size_t>(x)])
        continue;
      const CellRange& column = columns[static_cast<std::size_t>(x)];
      for (int r = row.first; r <= row.last; ++r) {
        for (int c = column.first; c <= column.last; ++c) {
          changed[static_cast<std::size_t>(r / group_rows * rect.columns + c)] = true;
        }
      }
    }
  }

  struct Span {
    int group, first, end;  // cells [first, end) of a group of rows
  };
  std::vector<Span> spans;
  int cells = 0;
  for (int group = 0; group < groups; ++group) {
    const auto is_changed = [&](int c) {
      return changed[static_cast<std::size_t>(group * rect.columns + c)];
    };
    for (int c = 0; c < rect.columns;) {
      if (!is_changed(c)) {
        ++c;
        continue;
      }
      Span span{group, c, c + 1};
      for (int next = span.end; next < rect.columns && next <= span.end + kMergeGapCells; ++next) {
        if (is_changed(next)) span.end = next + 1;
      }
      cells += (span.end - span.first) * std::min(group_rows, rect.rows - group * group_rows);
      spans.push_back(span);
      c = span.end;
    }
  }
  if (2 * cells > rect.columns * rect.rows) return std::nullopt;

  std::string out;
  for (const Span& span : spans) {
    const int top = span.group * group_rows;
    const int height = std::min(group_rows, rect.rows - top);
    out += MoveTo(rect.top + top, rect.left + span.first);
    out += SixelImage(
        now, vga.dac(), picture,
        {span.first * cell_w, top * cell_h, (span.end - span.first) * cell_w, height * cell_h});
  }
  return out;
}

Result<bool> ImagePicture::Draw(const vga::Vga& vga, const TerminalSize& size, ByteBudget& budget,
                                std::int64_t now_ns, std::string& out) {
  const CellRect rect = Rect(size);
  const bool in_place = sent_ && sent_->size == size;
  const bool colours_changed = in_place && ShownColourChanged(vga.pixels(), sent_->dac, vga.dac());
  if (in_place && !colours_changed && vga.pixels() == sent_->pixels) {
    sent_->dac = vga.dac();  // only colours the screen does not show changed
    return true;
  }
  std::optional<std::string> update;
  if (in_place && !colours_changed && mode_ == PictureMode::Sixel && KnowsCellSize(size)) {
    update = ChangedCells(vga, rect, size);
    if (update && !budget.Affords(update->size(), now_ns)) return false;
  }
  if (!update) {
    if (!budget.Affords(whole_bytes_, now_ns)) return false;
    Result<std::string> whole = Whole(vga, rect, size);
    if (!whole) return whole.failure();
    whole_bytes_ = whole->size();
    update = std::move(*whole);
  }
  out += *update;
  sent_ = Sent{vga.pixels(), vga.dac(), size};
  return true;
}

void ImagePicture::Remove(std::string& out) {
  // A kitty image outlives the cells under it.
  if (sent_ && mode_ == PictureMode::Kitty) out += KittyRemoval();
  sent_.reset();
}

}  // namespace platform::hosts::terminal

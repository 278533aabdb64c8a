// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/screen_image.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/hosts/message_lines.hpp"
#include "platform/vga/fonts.hpp"

namespace platform::hosts {

namespace {

constexpr std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | std::uint32_t{b};
}

// Changed pixels this close together are redone as one run: a run's own cost, in the scaler
// and as a rectangle sent to the display, outweighs that of a few pixels redone unchanged.
constexpr int kJoinGap = 4;

// The first column from `x` on where two equally long rows differ, or their width.
template <typename T>
int NextDifference(std::span<const T> now, std::span<const T> before, int x) {
  // Eight bytes at a time: most of a changed row is still the same.
  constexpr int kStep = 8 / sizeof(T);
  const int width = static_cast<int>(now.size());
  while (x + kStep <= width && std::memcmp(&now[static_cast<std::size_t>(x)], &before[static_cast<std::size_t>(x)], 8) == 0) x += kStep;
  while (x < width && now[static_cast<std::size_t>(x)] == before[static_cast<std::size_t>(x)]) ++x;
  return x;
}

// The runs where two equally long rows differ, added to the row `changes` is filling; true
// when there is any.
template <typename T>
bool AddDifferences(std::span<const T> now, std::span<const T> before, RowChanges& changes) {
  // Iterator algorithms, not ranges: emscripten's libc++ lacks the range algorithms.
  if (std::equal(now.begin(), now.end(), before.begin())) return false;  // one fast compare for most rows
  const int width = static_cast<int>(now.size());
  int x = NextDifference(now, before, 0);
  while (x < width) {
    ColumnSpan run{x, x + 1};
    for (;;) {
      x = NextDifference(now, before, run.end);
      if (x >= width || x - run.end >= kJoinGap) break;
      run.end = x + 1;
    }
    changes.Add(run);
  }
  return true;
}

}  // namespace

bool ScreenImage::Resize(int width, int height) {
  if (image_.width == width && image_.height == height) return false;
  image_.width = width;
  image_.height = height;
  image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return true;
}

bool ScreenImage::Update(const vga::Vga& vga) {
  const bool changed = vga.mode() == vga::VideoMode::Graphics ? UpdateGraphics(vga) : UpdateText(vga);
  mode_ = vga.mode();
  return changed;
}

bool ScreenImage::UpdateGraphics(const vga::Vga& vga) {
  const bool resized = Resize(vga::kGraphicsWidth, vga::kGraphicsHeight);
  const bool whole = resized || mode_ != vga::VideoMode::Graphics;
  // A palette change (a fade, say) recolours only the pixels of the registers it touched:
  // rows are compared in colour then, not redrawn whole.
  const bool recoloured = vga.dac() != dac_;
  std::array<std::uint32_t, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const vga::Rgb6& c = vga.dac()[i];
    colours[i] = Pack(vga::Expand6To8(c.r), vga::Expand6To8(c.g), vga::Expand6To8(c.b));
  }
  // Rows the PC wrote nothing to since the last update need no compare.
  const bool same_screen = screen_id_ == vga.screen_id();
  const std::span<const std::uint8_t> now(vga.pixels());
  const std::span<std::uint8_t> before(indices_);
  constexpr std::size_t kWidth = vga::kGraphicsWidth;
  std::array<std::uint32_t, kWidth> coloured;
  bool changed = whole;
  changes_.Clear();
  for (int y = 0; y < vga::kGraphicsHeight; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * kWidth;
    const std::span<const std::uint8_t> row = now.subspan(start, kWidth);
    const std::span<std::uint32_t> out = image_.row(y);
    if (whole) {
      std::transform(row.begin(), row.end(), out.begin(), [&](std::uint8_t i) { return colours[i]; });
      changes_.Add({0, vga::kGraphicsWidth});
    } else if (recoloured) {
      std::transform(row.begin(), row.end(), coloured.begin(), [&](std::uint8_t i) { return colours[i]; });
      changed = AddDifferences(std::span<const std::uint32_t>(coloured), std::span<const std::uint32_t>(out), changes_) || changed;
      std::copy(coloured.begin(), coloured.end(), out.begin());
    } else if (const std::size_t at = static_cast<std::size_t>(y);
               (!same_screen || vga.row_marks()[at] != row_marks_[at]) &&
               AddDifferences(row, std::span<const std::uint8_t>(before.subspan(start, kWidth)), changes_)) {
      changed = true;
      for (const ColumnSpan& run : changes_.filling()) {
        for (auto x = static_cast<std::size_t>(run.begin); x < static_cast<std::size_t>(run.end); ++x) {
          out[x] = colours[row[x]];
          before[start + x] = row[x];  // the rest of the row is the same already
        }
      }
    }
    changes_.EndRow();
  }
  if (whole || recoloured) indices_ = vga.pixels();
  dac_ = vga.dac();
  screen_id_ = vga.screen_id();
  row_marks_ = vga.row_marks();
  return changed;
}

bool ScreenImage::UpdateText(const vga::Vga& vga) {
  const bool whole = mode_ != vga::VideoMode::Text;
  // Rendering the text screen costs more than comparing what decides it.
  if (!whole && vga.text() == cells_ && vga.dac() == dac_) {
    changes_.Clear();
    for (int y = 0; y < image_.height; ++y) changes_.EndRow();
    return false;
  }
  cells_ = vga.text();
  dac_ = vga.dac();
  vga::Render(vga, text_frame_);
  const bool resized = Resize(text_frame_.width, text_frame_.height);
  text_row_.resize(static_cast<std::size_t>(text_frame_.width));
  const std::uint8_t* rgb = text_frame_.rgb.data();
  bool changed = whole || resized;
  changes_.Clear();
  for (int y = 0; y < image_.height; ++y) {
    for (std::uint32_t& pixel : text_row_) {
      pixel = Pack(rgb[0], rgb[1], rgb[2]);
      rgb += 3;
    }
    const std::span<std::uint32_t> out = image_.row(y);
    if (whole || resized) {
      changes_.Add({0, image_.width});
    } else {
      changed = AddDifferences(std::span<const std::uint32_t>(text_row_), std::span<const std::uint32_t>(out), changes_) || changed;
    }
    changes_.EndRow();
    std::copy(text_row_.begin(), text_row_.end(), out.begin());  // emscripten's libc++: no ranges
  }
  return changed;
}

void ScreenImage::Stamp(std::string_view message) {
  constexpr std::uint32_t kInk = 0xFFFFFF, kPaper = 0x202020;
  // Text mode's 9-pixel cells are drawn 8 wide here: the message is the face's, not the PC's.
  const int glyph_height = image_.height >= 400 ? 16 : 8;
  const int margin = 2;
  const auto columns = static_cast<std::size_t>(std::max(0, (image_.width - 2 * margin) / 8));
  std::vector<std::string> lines = MessageLines(message, columns);
  const auto most_lines = static_cast<std::size_t>(std::max(0, (image_.height - 2 * margin) / glyph_height));
  if (lines.size() > most_lines) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(most_lines));
  if (lines.empty()) return;
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int box_width = static_cast<int>(widest) * 8 + 2 * margin;
  const int top = image_.height - static_cast<int>(lines.size()) * glyph_height - 2 * margin;
  for (int y = top; y < image_.height; ++y) {
    std::uint32_t* row = image_.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width);
    std::fill(row, row + box_width, kPaper);
    const int inside = y - top - margin;
    if (inside < 0 || inside >= static_cast<int>(lines.size()) * glyph_height) continue;
    const std::string& line = lines[static_cast<std::size_t>(inside / glyph_height)];
    const auto glyph_row = static_cast<std::size_t>(inside % glyph_height);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto code = static_cast<std::uint8_t>(line[i]);
      const std::uint8_t bits = glyph_height == 16 ? vga::fonts::Glyph8x16(code)[glyph_row] : vga::fonts::Glyph8x8(code)[glyph_row];
      for (int bit = 0; bit < 8; ++bit) {
        if ((bits & (0x80 >> bit)) != 0) row[margin + static_cast<int>(i) * 8 + bit] = kInk;
      }
    }
  }
  changes_.Clear();
  for (int y = 0; y < image_.height; ++y) {
    changes_.Add({0, image_.width});
    changes_.EndRow();
  }
}

namespace {

// From the first column where two rows of the same width differ to the last; empty when none.
ColumnSpan Differing(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  std::size_t begin = 0, end = a.size();
  while (begin < end && a[begin] == b[begin]) ++begin;
  while (end > begin && a[end - 1] == b[end - 1]) --end;
  return {static_cast<int>(begin), static_cast<int>(end)};
}

}  // namespace

void ScreenImage::Stamp(const Inspection& inspection) {
  constexpr std::uint32_t kInk = 0xFFFFFF, kPaper = 0x202020;
  const int glyph_height = image_.height >= 400 ? 16 : 8;
  const int margin = 2;
  const int strip_height = glyph_height / 2;
  const auto columns = static_cast<std::size_t>(std::max(0, (image_.width - 2 * margin) / 8));
  const int box_height = static_cast<int>(inspection.lines.size()) * glyph_height + strip_height + 2 + 3 * margin;
  if (box_height > image_.height || image_.width < 256 + 2 * margin) return;
  // Drawn aside first, to be told from the box the last stamp drew.
  const auto width = static_cast<std::size_t>(image_.width);
  std::vector<std::uint32_t> box(width * static_cast<std::size_t>(box_height), kPaper);
  const auto pixel = [&box, width](int x, int y) -> std::uint32_t& {
    return box[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
  };
  for (std::size_t i = 0; i < inspection.lines.size(); ++i) {
    const std::string_view line = std::string_view(inspection.lines[i]).substr(0, columns);
    for (int row = 0; row < glyph_height; ++row) {
      for (std::size_t c = 0; c < line.size(); ++c) {
        const auto code = static_cast<std::uint8_t>(line[c]);
        const std::uint8_t bits = glyph_height == 16 ? vga::fonts::Glyph8x16(code)[static_cast<std::size_t>(row)]
                                                     : vga::fonts::Glyph8x8(code)[static_cast<std::size_t>(row)];
        for (int bit = 0; bit < 8; ++bit) {
          if ((bits & (0x80 >> bit)) != 0) pixel(margin + static_cast<int>(c) * 8 + bit, margin + static_cast<int>(i) * glyph_height + row) = kInk;
        }
      }
    }
  }
  const int strip_top = margin * 2 + static_cast<int>(inspection.lines.size()) * glyph_height;
  const int strip_left = (image_.width - 256) / 2;
  for (int entry = 0; entry < 256; ++entry) {
    const vga::Rgb6 colour = inspection.dac[static_cast<std::size_t>(entry)];
    const auto eight = [](std::uint8_t v) { return static_cast<std::uint32_t>(v << 2 | v >> 4); };
    for (int y = strip_top; y < strip_top + strip_height; ++y) {
      pixel(strip_left + entry, y) = eight(colour.r) << 16 | eight(colour.g) << 8 | eight(colour.b);
    }
    if (inspection.changed[static_cast<std::size_t>(entry)]) {
      pixel(strip_left + entry, strip_top + strip_height + 1) = kInk;
      pixel(strip_left + entry, strip_top + strip_height + 2) = kInk;
    }
  }
  // In the box, what differs from the last stamp's box (all of it when that was another size);
  // below it, what the screen changed.
  const bool same_box = last_box_.size() == box.size();
  RowChanges changes;
  for (int y = 0; y < image_.height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    if (y < box_height) {
      const auto drawn = std::span(box).subspan(at, width);
      std::copy(drawn.begin(), drawn.end(), image_.pixels.begin() + static_cast<std::ptrdiff_t>(at));
      const ColumnSpan run = same_box ? Differing(drawn, std::span(last_box_).subspan(at, width))
                                      : ColumnSpan{0, image_.width};
      if (!run.empty()) changes.Add(run);
    } else if (y < changes_.rows()) {
      for (const ColumnSpan run : changes_.row(y)) changes.Add(run);
    }
    changes.EndRow();
  }
  changes_ = std::move(changes);
  last_box_ = std::move(box);
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/sixel_image.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace platform::hosts::terminal {

namespace {

constexpr int kBandRows = 6;
constexpr char kEmpty = '?';  // a sixel with no pixel set

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The DAC's 0..63 as the 0..100 of a sixel colour.
int Percent(std::uint8_t component) {
  return (component * 100 + 31) / 63;
}

// `count` sixels `c`; "!n" repeats once that is shorter.
void AppendRun(std::string& out, char c, int count) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(count), c);
  }
}

// Columns of the box that show the same screen column, side by side.
struct ColumnRun {
  int source = 0;
  int width = 0;
};

}  // namespace

std::string SixelImage(const vga::GraphicsMemory& pixels, const vga::Dac& dac,
                       const PictureSize& picture, const PixelBox& box) {
  std::vector<ColumnRun> columns;
  for (int x = box.left; x < box.left + box.width; ++x) {
    const int source = x * vga::kGraphicsWidth / picture.width;
    if (!columns.empty() && columns.back().source == source) {
      ++columns.back().width;
    } else {
      columns.push_back({source, 1});
    }
  }
  const std::size_t runs = columns.size();

  std::array<bool, 256> used{};
  std::array<int, 256> slot_of;
  slot_of.fill(-1);
  std::vector<std::uint8_t> band_colours;         // in the order they turn up
  std::vector<std::uint8_t> bits(256 * runs, 0);  // a sixel per colour and column run
  std::string body;
  for (int band = 0; band < box.height; band += kBandRows) {
    const int rows = std::min(kBandRows, box.height - band);
    band_colours.clear();
    for (int row = 0; row < rows; ++row) {
      const int source_row = (box.top + band + row) * vga::kGraphicsHeight / picture.height;
      const std::uint8_t* line =
          &pixels[static_cast<std::size_t>(source_row * vga::kGraphicsWidth)];
      for (std::size_t run = 0; run < runs; ++run) {
        const std::uint8_t colour = line[columns[run].source];
        int& slot = slot_of[colour];
        if (slot < 0) {
          slot = static_cast<int>(band_colours.size());
          band_colours.push_back(colour);
        }
        bits[static_cast<std::size_t>(slot) * runs + run] |= static_cast<std::uint8_t>(1 << row);
      }
    }
    if (band > 0) body += '-';
    for (std::size_t slot = 0; slot < band_colours.size(); ++slot) {
      const std::uint8_t colour = band_colours[slot];
      used[colour] = true;
      if (slot > 0) body += '$';
      body += '#';
      AppendNumber(body, colour);
      std::uint8_t* sixels = &bits[slot * runs];
      char current = 0;
      int count = 0;
      for (std::size_t run = 0; run < runs; ++run) {
        const char c = static_cast<char>(kEmpty + sixels[run]);
        sixels[run] = 0;
        if (c != current && count > 0) {
          AppendRun(body, current, count);
          count = 0;
        }
        current = c;
        count += columns[run].width;
      }
      if (current != kEmpty) AppendRun(body, current, count);  // the empty end is left out
      slot_of[colour] = -1;
    }
  }

  // P2 = 1: what the image leaves unset stays as it was, the same in every terminal; the raster
  // attributes give square pixels and the image's size.
  std::string out = "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, box.width);
  out += ';';
  AppendNumber(out, box.height);
  for (int colour = 0; colour < 256; ++colour) {
    if (!used[static_cast<std::size_t>(colour)]) continue;
    const vga::Rgb6& rgb = dac[static_cast<std::size_t>(colour)];
    out += '#';
    AppendNumber(out, colour);
    out += ";2;";
    AppendNumber(out, Percent(rgb.r));
    out += ';';
    AppendNumber(out, Percent(rgb.g));
    out += ';';
    AppendNumber(out, Percent(rgb.b));
  }
  out += body;
  out += "\x1b\\";
  return out;
}

}  // namespace platform::hosts::terminal

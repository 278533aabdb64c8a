// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/sixel_decoder.hpp"

#include <algorithm>
#include <cctype>

namespace testing_support {

namespace {

// Reads a decimal number at `at`; nullopt when none is there.
std::optional<int> Number(std::string_view text, std::size_t& at) {
  // With no digit here `at` stays put, so a caller can tell an absent number from a zero.
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
  int value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    // The cap keeps the next multiplication by ten within an int. `at` is left on the digit that
    // went over, so the caller then meets a digit where it expects a separator or command.
    if (value > 100'000) return std::nullopt;
    ++at;
  }
  return value;
}

// Numbers separated by ';' (an empty one reads as 0).
std::vector<int> Numbers(std::string_view text, std::size_t& at) {
  std::vector<int> values;
  while (true) {
    // One value is pushed before any separator is looked for, so the result is never empty and
    // callers may read element 0 unchecked. ";5" gives 0 and 5; an empty text gives a single 0.
    values.push_back(Number(text, at).value_or(0));
    if (at >= text.size() || text[at] != ';') return values;
    ++at;
  }
}

}  // namespace

// Checks the header in order (DCS, parameters, 'q', raster attributes), then runs the commands up
// to the ST. The first fault ends the decoding with nullopt and its reason in `error`; on success
// `error` is left untouched.
std::optional<DecodedSixel> DecodeSixel(std::string_view image, std::string& error) {
  const auto fail = [&](std::string why) {
    error = std::move(why);
    return std::nullopt;
  };
  if (!image.starts_with("\x1bP") || !image.ends_with("\x1b\\")) return fail("not a DCS string");
  std::size_t at = 2;
  const std::vector<int> params = Numbers(image, at);
  if (at >= image.size() || image[at] != 'q') return fail("no 'q' after the parameters");
  ++at;
  DecodedSixel out;
  out.keeps_unset = params.size() >= 2 && params[1] == 1;
  if (at >= image.size() || image[at] != '"') return fail("no raster attributes");
  ++at;
  const std::vector<int> raster = Numbers(image, at);
  if (raster.size() != 4 || raster[0] != 1 || raster[1] != 1)
    return fail("raster attributes not 1;1;W;H");
  out.width = raster[2];
  out.height = raster[3];
  // The upper bound also keeps width * height, at most 4096 * 4096 = 16,777,216, within an int.
  if (out.width <= 0 || out.height <= 0 || out.width > 4096 || out.height > 4096)
    return fail("bad image size");
  out.pixels.assign(static_cast<std::size_t>(out.width * out.height), std::nullopt);
  out.registers.assign(out.pixels.size(), -1);

  std::array<std::optional<SixelColour>, 256> colours{};
  int current = -1;
  int x = 0, band = 0;
  // The two bytes of the ST are not commands, so the loop stops before them.
  const std::size_t end = image.size() - 2;
  while (at < end) {
    const char c = image[at];
    if (c == '#') {
      ++at;
      const std::vector<int> colour = Numbers(image, at);
      if (colour[0] < 0 || colour[0] > 255) return fail("colour register out of range");
      // Five numbers define a register and one only selects it; both leave it current.
      // "#3;2;100;0;0" makes register 3 pure red and draws with it from then on.
      if (colour.size() == 5) {
        if (colour[1] != 2) return fail("a colour not in RGB");
        if (colour[2] > 100 || colour[3] > 100 || colour[4] > 100)
          return fail("a colour over 100%");
        colours[static_cast<std::size_t>(colour[0])] = SixelColour{colour[2], colour[3], colour[4]};
      } else if (colour.size() != 1) {
        return fail("a colour command of " + std::to_string(colour.size()) + " numbers");
      }
      current = colour[0];
    } else if (c == '$') {
      x = 0;
      ++at;
    } else if (c == '-') {
      // A band is six pixels high, so '-' moves down six rows and back to the left edge, while '$'
      // returns to the left edge of the same band to lay another colour over it.
      x = 0;
      ++band;
      ++at;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++at;
        const std::optional<int> repeat = Number(image, at);
        // A count must be followed by its sixel before the ST, which is why `at` is held against
        // `end` and not the image's size.
        if (!repeat || *repeat < 1 || at >= end || image[at] < '?' || image[at] > '~')
          return fail("a bad repeat");
        count = *repeat;
      }
      // '?' is 0 and '~' is 63, one bit for each pixel of the column with the lowest bit on top.
      // 'A' is 2, so it sets the second pixel down alone.
      const int bits = image[at] - '?';
      ++at;
      // An empty sixel only moves x, so it needs no colour.
      if (bits != 0 && current < 0) return fail("a sixel before any colour");
      if (bits != 0 && !colours[static_cast<std::size_t>(current)]) {
        return fail("colour " + std::to_string(current) + " used before it is defined");
      }
      for (int k = 0; k < count; ++k, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((bits >> bit & 1) == 0) continue;
          const int y = band * 6 + bit;
          // Only set bits are held to the size. In an image 8 high, band 1 may use bits 0 and 1
          // (rows 6 and 7), while bit 2 would be row 8 and fails.
          if (x >= out.width || y >= out.height)
            return fail("a pixel outside the raster attributes");
          const std::size_t i = static_cast<std::size_t>(y * out.width + x);
          // The colour is copied as it stands now, so redefining the register later does not
          // change pixels already drawn.
          out.pixels[i] = colours[static_cast<std::size_t>(current)];
          out.registers[i] = current;
        }
      }
    } else {
      return fail(std::string("an unknown command '") + c + "'");
    }
  }
  return out;
}

SixelScreen::SixelScreen(int columns, int rows, int cell_width, int cell_height)
    : columns_(columns),
      rows_(rows),
      cell_width_(cell_width),
      cell_height_(cell_height),
      width_(columns * cell_width),
      height_(rows * cell_height),
      pixels_(static_cast<std::size_t>(width_ * height_)) {}

void SixelScreen::ClearCell(int row, int column) {
  // The cursor is not wrapped or stopped at the edges, so text past them lands here and clears
  // nothing.
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
  for (int y = row * cell_height_; y < (row + 1) * cell_height_; ++y) {
    for (int x = column * cell_width_; x < (column + 1) * cell_width_; ++x) {
      pixels_[static_cast<std::size_t>(y * width_ + x)].reset();
    }
  }
}

void SixelScreen::Draw(const DecodedSixel& image) {
  const int left = column_ * cell_width_, top = row_ * cell_height_;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::optional<SixelColour>& colour = image.at(x, y);
      // Without keeps_unset, an unset pixel goes on to the assignment below and clears what was
      // there.
      if (!colour && image.keeps_unset) continue;
      if (left + x >= width_ || top + y >= height_) {
        // One error for the whole image, then drawing stops; the pixels set before it stay.
        errors_.push_back("an image beyond the terminal");
        return;
      }
      pixels_[static_cast<std::size_t>((top + y) * width_ + left + x)] = colour;
    }
  }
}

// The cursor and pixels carry over from one call to the next, but a partial sequence does not: a
// CSI, DCS or APC cut off at the end of `output` is dropped, so each must arrive whole in one
// call.
void SixelScreen::Feed(std::string_view output) {
  for (std::size_t at = 0; at < output.size();) {
    const char c = output[at];
    if (c == '\x1b' && at + 1 < output.size()) {
      const char kind = output[at + 1];
      if (kind == '[') {  // CSI: parameters, then a final byte
        std::size_t end = at + 2;
        while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7E)) ++end;
        if (end >= output.size()) return;
        const std::string_view params = output.substr(at + 2, end - at - 2);
        if (output[end] == 'H') {
          std::size_t p = 0;
          const std::vector<int> position = Numbers(params, p);
          // Positions count from 1, and a missing or zero one means 1: "5;10" goes to row 4,
          // column 9, and no parameters to the top left.
          row_ = std::max(1, position[0]) - 1;
          column_ = position.size() > 1 ? std::max(1, position[1]) - 1 : 0;
        } else if (output[end] == 'J' && params == "2") {
          for (auto& pixel : pixels_) pixel.reset();
        }
        at = end + 1;
      } else if (kind == 'P' || kind == '_') {  // DCS or APC, up to ST
        const std::size_t end = output.find("\x1b\\", at + 2);
        if (end == std::string_view::npos) return;
        if (kind == 'P') {
          std::string error;
          if (const std::optional<DecodedSixel> image =
                  DecodeSixel(output.substr(at, end + 2 - at), error)) {
            ++images_;
            Draw(*image);
          } else {
            errors_.push_back(error);
          }
        }
        at = end + 2;
      } else {
        at += 2;
      }
    } else if (c == '\r') {
      column_ = 0;
      ++at;
    } else if (c == '\n') {
      // Only the row changes; going back to the left edge takes a '\r'.
      ++row_;
      ++at;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      ++at;
    } else {  // a character (its UTF-8 continuation bytes taken along) covers its cell
      ClearCell(row_, column_++);
      ++at;
      while (at < output.size() && (static_cast<unsigned char>(output[at]) & 0xC0) == 0x80) ++at;
    }
  }
}

}  // namespace testing_support

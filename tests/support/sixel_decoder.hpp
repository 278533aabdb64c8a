// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sixel images read back the way a terminal draws them, to check what the terminal host writes:
// an image on its own, and a terminal's pixels after a stream of output. Strict: what the
// host never writes (a colour used before it is defined, a pixel outside the raster
// attributes, an unknown command) is reported, not guessed at.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct SixelColour {  // as sent: 0..100 a component
  int r = 0, g = 0, b = 0;
  friend bool operator==(const SixelColour&, const SixelColour&) = default;
};

struct DecodedSixel {
  int width = 0, height = 0;                       // the raster attributes
  bool keeps_unset = false;                        // P2 = 1: pixels left unset stay as they were
  std::vector<std::optional<SixelColour>> pixels;  // row by row; nullopt where nothing was drawn
  std::vector<int> registers;                      // the register of each pixel, -1 for none
  const std::optional<SixelColour>& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
};

// One image, from its DCS to its ST; `error` says what broke the format.
std::optional<DecodedSixel> DecodeSixel(std::string_view image, std::string& error);

// A terminal's pixels, cells of a known size: sixel images drawn at the cursor's cell, CSI H
// moving it, CSI 2 J and text clearing what they cover. Other sequences are passed over.
class SixelScreen {
 public:
  SixelScreen(int columns, int rows, int cell_width, int cell_height);
  // Reads output; the errors found in its images go to errors().
  void Feed(std::string_view output);

  const std::optional<SixelColour>& pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
  }
  int images() const { return images_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  void Draw(const DecodedSixel& image);
  void ClearCell(int row, int column);

  int columns_, rows_, cell_width_, cell_height_, width_, height_;
  int row_ = 0, column_ = 0;
  int images_ = 0;
  std::vector<std::optional<SixelColour>> pixels_;
  std::vector<std::string> errors_;
};

// The DAC's 0..63 as a sixel colour's 0..100, rounded.
constexpr int SixelPercent(int dac) {
  return (dac * 100 + 31) / 63;
}

}  // namespace testing_support

// SPDX-License-Identifier: GPL-2.0-or-later
// The sixel encoder, read back by a decoder: every pixel of the box in its DAC colour, the
// screen scaled to the nearest pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include "platform/hosts/terminal/sixel_image.hpp"
#include "support/case_name.hpp"
#include "support/sixel_decoder.hpp"

namespace platform::hosts::terminal {
namespace {

using testing_support::DecodedSixel;
using testing_support::SixelColour;
using testing_support::SixelPercent;

// A DAC with a colour of its own in every register.
vga::Dac DistinctDac() {
  vga::Dac dac{};
  for (int i = 0; i < 256; ++i) {
    // Red carries the low six bits of i and green its top two, so no two registers share a colour,
    // and every component stays within the DAC's 0..63. Register 200 gets {8, 63, 55}: 200 & 63 =
    // 8, 3 * 21 = 63, 63 - 8 = 55.
    dac[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i & 63),
                                        static_cast<std::uint8_t>((i >> 6) * 21),
                                        static_cast<std::uint8_t>(63 - (i & 63))};
  }
  return dac;
}

using Pattern = std::function<std::uint8_t(int x, int y)>;

struct EncoderCase {
  const char* what;
  Pattern pattern;
  PictureSize picture;
  // In pixels of the scaled picture, not of the 320x200 screen; it must lie inside the picture, or
  // the source pixel computed for it falls outside the screen.
  PixelBox box;
  std::size_t most_bytes;  // what a fault in the run-length coding would exceed
};
void PrintTo(const EncoderCase& c, std::ostream* out) {
  *out << c.what;
}

// A fixed hash of the position, so every run sees the same picture while neighbouring pixels
// rarely agree; a pixel taken from the wrong place then shows up as a wrong index.
std::uint8_t Noise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x * 7919 + y * 104729);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return static_cast<std::uint8_t>(h >> 24);
}

// Runs of 1, 2, 3, ... pixels of alternating colours along every row.
std::uint8_t Runs(int x, int) {
  // Run n covers n pixels: x = 0 is run 1 (200), x = 1..2 run 2 (3), x = 3..5 run 3 (200). At 320
  // pixels the last, run 25, starts at 300 and is cut short by the edge.
  int run = 1, start = 0;
  while (start + run <= x) start += run++;
  return static_cast<std::uint8_t>(run % 2 == 0 ? 3 : 200);
}

class SixelEncoder : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(SixelEncoder, DrawsEveryPixelOfTheBoxInItsDacColour) {
  const EncoderCase& c = GetParam();
  vga::GraphicsMemory pixels{};
  for (int y = 0; y < vga::kGraphicsHeight; ++y) {
    for (int x = 0; x < vga::kGraphicsWidth; ++x)
      pixels[static_cast<std::size_t>(y * vga::kGraphicsWidth + x)] = c.pattern(x, y);
  }
  const vga::Dac dac = DistinctDac();
  const std::string image = SixelImage(pixels, dac, c.picture, c.box);
  EXPECT_LE(image.size(), c.most_bytes);

  std::string error;
  const std::optional<DecodedSixel> decoded = testing_support::DecodeSixel(image, error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_TRUE(decoded->keeps_unset);
  // Both sizes must match before the loop, which indexes the decoded registers with the box's
  // width.
  ASSERT_EQ(decoded->width, c.box.width);
  ASSERT_EQ(decoded->height, c.box.height);
  int wrong = 0;
  for (int y = 0; y < c.box.height; ++y) {
    for (int x = 0; x < c.box.width; ++x) {
      // The box offset is added before scaling, and the division rounds down. For the box at 50,37
      // in a 640x480 picture, its first pixel comes from screen pixel 50 * 320 / 640 = 25, 37 *
      // 200 / 480 = 15.
      const int sx = (c.box.left + x) * vga::kGraphicsWidth / c.picture.width;
      const int sy = (c.box.top + y) * vga::kGraphicsHeight / c.picture.height;
      const std::uint8_t index = pixels[static_cast<std::size_t>(sy * vga::kGraphicsWidth + sx)];
      const vga::Rgb6& rgb = dac[index];
      const SixelColour expected{SixelPercent(rgb.r), SixelPercent(rgb.g), SixelPercent(rgb.b)};
      // The register is compared as well as the colour, so a right colour drawn through another
      // register still fails.
      const bool same = decoded->at(x, y) == expected &&
                        decoded->registers[static_cast<std::size_t>(y * c.box.width + x)] == index;
      if (!same && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " should be colour " << int{index};
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << c.box.width * c.box.height << " pixels";
}

// A sixel band is six rows high, so 13 rows end in a band of one row and the 57 rows of the 9x19
// cells in one of three. The single colour has 80 bands to fit in 1000 bytes, which needs repeat
// counts. In "every colour" the index wraps at 256, so each row of 320 pixels uses all 256
// registers.
INSTANTIATE_TEST_SUITE_P(
    Terminal, SixelEncoder,
    ::testing::Values(
        EncoderCase{"one colour over the whole picture",
                    [](int, int) { return std::uint8_t{7}; },
                    {640, 480},
                    {0, 0, 640, 480},
                    1000},
        EncoderCase{"runs of every length", Runs, {320, 200}, {0, 0, 320, 200}, 40'000},
        EncoderCase{
            "thirteen rows: two bands and a row", Noise, {320, 200}, {0, 40, 320, 13}, 40'000},
        EncoderCase{"every colour",
                    [](int x, int y) { return static_cast<std::uint8_t>(x + y * 3); },
                    {320, 200},
                    {0, 0, 320, 200},
                    400'000},
        EncoderCase{"a box inside a picture twice the size and more",
                    Noise,
                    {640, 480},
                    {50, 37, 30, 25},
                    10'000},
        EncoderCase{
            "a picture smaller than the screen", Noise, {160, 100}, {0, 0, 160, 100}, 100'000},
        EncoderCase{
            "cells of 9x19 pixels", Noise, {639, 475}, {9 * 3, 19 * 2, 9 * 5, 19 * 3}, 20'000}),
    testing_support::NamedByWhat{});

// The register of colour n is n, and each image defines the colours it uses, once.
TEST(SixelEncoder, DefinesEachColourItUsesOnceAsItsDacRegister) {
  vga::GraphicsMemory pixels{};
  pixels.fill(9);
  pixels[5] = 250;
  vga::Dac dac{};
  dac[9] = {63, 0, 32};
  dac[250] = {1, 2, 3};
  const std::string image = SixelImage(pixels, dac, {320, 200}, {0, 0, 320, 200});
  // The first full definition must also be the last definition of register 9. Percentages are
  // rounded to the nearest: 32 * 100 / 63 = 50.8 gives 51. Both searches would also agree if
  // neither found anything, which the next check rules out.
  EXPECT_EQ(image.find("#9;2;100;0;51"), image.rfind("#9;2;"));
  EXPECT_NE(image.find("#9;2;100;0;51"), std::string::npos) << image.substr(0, 80);
  EXPECT_NE(image.find("#250;2;2;3;5"), std::string::npos) << image.substr(0, 80);
  EXPECT_EQ(image.find("#0;"), std::string::npos) << "a colour the box does not show";
}

}  // namespace
}  // namespace platform::hosts::terminal

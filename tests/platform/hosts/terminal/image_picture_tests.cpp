// SPDX-License-Identifier: GPL-2.0-or-later
// Sixel and kitty pictures read back as a terminal shows them: whole, by changed cells, and
// within the byte budget.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/hosts/terminal/image_picture.hpp"
#include "platform/vga/render.hpp"
#include "support/case_name.hpp"
#include "support/kitty_decoder.hpp"
#include "support/sixel_decoder.hpp"

namespace platform::hosts::terminal {
namespace {

using testing_support::SixelColour;
using testing_support::SixelPercent;
using testing_support::SixelScreen;

constexpr std::int64_t kFrameNs = 1'000'000'000 / 35;

// Something like the lagoon: vertical lines in ramps of colours, black above and below, a few
// drops.
vga::Vga Lagoon() {
  vga::Vga vga;
  vga.SetMode(vga::VideoMode::Graphics);
  for (int x = 0; x < vga::kGraphicsWidth; ++x) {
    for (int y = 60 + x % 40; y < 140; ++y)
      vga.pixel(x, y) = static_cast<std::uint8_t>(16 + x % 16);
  }
  return vga;
}

// Moves the drops one pixel: a white one falling and a grey one rising in each of a few columns.
void MoveDrops(vga::Vga& vga, int step) {
  for (const int x : {7, 90, 91, 200, 313}) {
    vga.pixel(x, 10 + (step - 1 + 40) % 40) = 0;
    vga.pixel(x, 10 + (step + 40) % 40) = 15;
    vga.pixel(x, 190 - (step - 1 + 40) % 40) = 0;
    vga.pixel(x, 190 - (step + 40) % 40) = 45;
  }
}

// A budget that never holds a picture back.
ByteBudget Unlimited() {
  return ByteBudget(1'000'000'000, 1'000'000'000);
}

// Every pixel of `rect` in the terminal shows its nearest screen pixel in its DAC colour.
void ExpectShows(const SixelScreen& screen, const vga::Vga& vga, const CellRect& rect, int cell_w,
                 int cell_h) {
  const int width = rect.columns * cell_w, height = rect.rows * cell_h;
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const vga::Rgb6& rgb =
          vga.dac()[vga.pixel(x * vga::kGraphicsWidth / width, y * vga::kGraphicsHeight / height)];
      const SixelColour expected{SixelPercent(rgb.r), SixelPercent(rgb.g), SixelPercent(rgb.b)};
      const std::optional<SixelColour>& shown =
          screen.pixel(rect.left * cell_w + x, rect.top * cell_h + y);
      if (shown != expected && ++wrong <= 3) ADD_FAILURE() << "picture pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << width * height << " pixels";
  EXPECT_TRUE(screen.errors().empty()) << screen.errors().front();
}

// The sixel images in `out`: the cell row each starts on and its height in pixels.
struct PlacedImage {
  int row, height;
  friend bool operator==(const PlacedImage&, const PlacedImage&) = default;
};
void PrintTo(const PlacedImage& image, std::ostream* out) {
  *out << "row " << image.row << " height " << image.height;
}
std::vector<PlacedImage> Images(const std::string& out) {
  std::vector<PlacedImage> images;
  for (std::size_t at = out.find("\x1bP"); at != std::string::npos; at = out.find("\x1bP", at + 1)) {
    const std::size_t move = out.rfind("\x1b[", at);  // the cursor movement just before it
    const std::size_t raster = out.find("q\"1;1;", at);
    const std::size_t height = out.find(';', raster + 6) + 1;
    images.push_back({std::stoi(out.substr(move + 2)) - 1, std::stoi(out.substr(height))});
  }
  return images;
}

struct CellCase {
  const char* what;
  int cell_w, cell_h;
};
void PrintTo(const CellCase& c, std::ostream* out) {
  *out << c.what;
}

class SixelPicture : public ::testing::TestWithParam<CellCase> {};

// After the whole picture, a few moved pixels cost a few small images, each a whole number of
// cells and of six-pixel bands high, so no terminal covers more cells than it was sent.
TEST_P(SixelPicture, SendsOnlyTheCellsThatChanged) {
  const CellCase& c = GetParam();
  const TerminalSize size{160, 50, c.cell_w, c.cell_h};
  ImagePicture picture(PictureMode::Sixel);
  const CellRect rect = picture.Rect(size);
  ByteBudget budget = Unlimited();
  SixelScreen screen(size.columns, size.rows, c.cell_w, c.cell_h);
  vga::Vga vga = Lagoon();
  std::string whole;
  ASSERT_TRUE(*picture.Draw(vga, size, budget, 0, whole));
  screen.Feed(whole);
  ExpectShows(screen, vga, rect, c.cell_w, c.cell_h);

  for (int step = 1; step <= 15; ++step) {
    if (step < 4) {
      MoveDrops(vga, step);
    } else {  // a line across and one down, one step apart: some lie across two cells
      for (int x = 0; x < vga::kGraphicsWidth; ++x) vga.pixel(x, 140 + step) = 4;
      for (int y = 0; y < vga::kGraphicsHeight; ++y) vga.pixel(140 + step, y) = 4;
    }
    std::string update;
    ASSERT_TRUE(*picture.Draw(vga, size, budget, step * kFrameNs, update));
    if (step < 4) {
      EXPECT_LT(update.size() * 10, whole.size()) << "step " << step;
    }
    const std::vector<PlacedImage> images = Images(update);
    EXPECT_FALSE(images.empty());
    for (const PlacedImage& image : images) {
      EXPECT_EQ(image.height % c.cell_h, 0) << image.height;
      // Only an image that ends with the picture may end inside a band: below is no picture.
      const bool ends_with_picture =
          (image.row - rect.top) * c.cell_h + image.height == rect.rows * c.cell_h;
      EXPECT_TRUE(image.height % 6 == 0 || ends_with_picture) << image.height;
    }
    screen.Feed(update);
    ExpectShows(screen, vga, rect, c.cell_w, c.cell_h);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminal, SixelPicture,
                         ::testing::Values(CellCase{"cells 10x20", 10, 20},
                                           CellCase{"cells 9x18", 9, 18},
                                           CellCase{"cells 8x16", 8, 16},
                                           CellCase{"cells 7x17", 7, 17}),
                         testing_support::NamedByWhat{});

TEST(SixelPicture, SendsNothingWhileNoShownColourOrPixelChanges) {
  const TerminalSize size{160, 50, 10, 20};
  ImagePicture picture(PictureMode::Sixel);
  ByteBudget budget = Unlimited();
  vga::Vga vga = Lagoon();
  std::string out;
  ASSERT_TRUE(*picture.Draw(vga, size, budget, 0, out));
  out.clear();
  ASSERT_TRUE(*picture.Draw(vga, size, budget, kFrameNs, out));
  vga.dac()[200] = {1, 2, 3};  // no pixel has it
  ASSERT_TRUE(*picture.Draw(vga, size, budget, 2 * kFrameNs, out));
  EXPECT_EQ(out, "");

  // A colour on the screen changes every cell that shows it: the picture goes whole.
  vga.dac()[16] = {63, 0, 0};
  ASSERT_TRUE(*picture.Draw(vga, size, budget, 3 * kFrameNs, out));
  const CellRect rect = picture.Rect(size);
  EXPECT_EQ(Images(out), (std::vector<PlacedImage>{{rect.top, rect.rows * 20}}));
  SixelScreen screen(size.columns, size.rows, 10, 20);
  screen.Feed(out);
  ExpectShows(screen, vga, rect, 10, 20);
}

// Where the terminal does not tell its cell size, which cells an image covers is not known:
// every change goes whole, at 640x480 pixels.
TEST(SixelPicture, WithoutTheCellSizeSendsEveryChangeWhole) {
  const TerminalSize size{160, 50};
  ImagePicture picture(PictureMode::Sixel);
  ByteBudget budget = Unlimited();
  vga::Vga vga = Lagoon();
  std::string out;
  ASSERT_TRUE(*picture.Draw(vga, size, budget, 0, out));
  MoveDrops(vga, 1);
  out.clear();
  ASSERT_TRUE(*picture.Draw(vga, size, budget, kFrameNs, out));
  EXPECT_NE(out.find("\"1;1;640;480"), std::string::npos);
  SixelScreen screen(size.columns, size.rows, kAssumedCellWidthPx, kAssumedCellHeightPx);
  screen.Feed(out);
  ExpectShows(screen, vga, picture.Rect(size), kAssumedCellWidthPx, kAssumedCellHeightPx);
}

// The kitty picture is the screen itself, 320x200, which the terminal scales to the picture's
// cells, under one id so that each replaces the last.
TEST(KittyPicture, IsTheScreenForTheTerminalToScale) {
  const TerminalSize size{160, 50, 10, 20};
  ImagePicture picture(PictureMode::Kitty);
  ByteBudget budget = Unlimited();
  vga::Vga vga = Lagoon();
  vga.dac()[20] = {1, 62, 33};
  std::string out;
  ASSERT_TRUE(*picture.Draw(vga, size, budget, 0, out));
  MoveDrops(vga, 1);
  ASSERT_TRUE(*picture.Draw(vga, size, budget, kFrameNs, out));

  const testing_support::KittyOutput kitty = testing_support::ReadKitty(out);
  ASSERT_TRUE(kitty.errors.empty()) << kitty.errors.front();
  ASSERT_EQ(kitty.placed.size(), 2u);
  ASSERT_TRUE(kitty.shown);
  const testing_support::KittyPicture& shown = *kitty.shown;
  const CellRect rect = GraphicsRect(size);
  EXPECT_EQ(shown.row, rect.top);
  EXPECT_EQ(shown.column, rect.left);
  EXPECT_EQ(shown.keys.at("c"), std::to_string(rect.columns));
  EXPECT_EQ(shown.keys.at("r"), std::to_string(rect.rows));
  EXPECT_EQ(shown.keys.at("i"), kitty.placed[0].keys.at("i"));
  EXPECT_EQ(shown.keys.at("q"), "2") << "the terminal's answers would reach the keys";
  EXPECT_EQ(shown.keys.at("C"), "1");
  ASSERT_EQ(shown.width, vga::kGraphicsWidth);
  ASSERT_EQ(shown.height, vga::kGraphicsHeight);
  vga::RgbFrame frame;
  vga::Render(vga, frame);
  EXPECT_TRUE(shown.rgb == frame.rgb);

  std::string removal;
  picture.Remove(removal);
  const testing_support::KittyOutput removed = testing_support::ReadKitty(out + removal);
  EXPECT_EQ(removed.deletions, 1);
  EXPECT_FALSE(removed.shown);
}

struct BudgetCase {
  const char* what;
  PictureMode mode;
  TerminalSize size;
};
void PrintTo(const BudgetCase& c, std::ostream* out) {
  *out << c.what;
}

class PictureBudget : public ::testing::TestWithParam<BudgetCase> {};

// Ten seconds of a screen that changes every frame, its colours fading in the second half: never
// more bytes than the budget's rate and one burst (and the picture that overdrew it), and once
// the screen is still, the terminal shows it.
TEST_P(PictureBudget, HoldsPicturesBackAndSendsTheLastScreen) {
  const BudgetCase& c = GetParam();
  constexpr std::int64_t kRate = 20'000, kBurst = 20'000;  // less than the pictures would take
  ByteBudget budget(kRate, kBurst);
  ImagePicture picture(c.mode);
  vga::Vga vga = Lagoon();
  std::string all;
  std::size_t largest = 0;
  int sent = 0, waited = 0;
  constexpr int kFrames = 35 * 10;
  for (int frame = 0; frame < kFrames; ++frame) {
    MoveDrops(vga, frame);
    if (frame > kFrames / 2) {
      for (int colour = 16; colour < 32; ++colour) {
        vga::Rgb6& rgb = vga.dac()[static_cast<std::size_t>(colour)];
        rgb.g = static_cast<std::uint8_t>(rgb.g > 0 ? rgb.g - 1 : 0);
      }
    }
    std::string out;
    const bool drawn = *picture.Draw(vga, c.size, budget, frame * kFrameNs, out);
    budget.Spend(out.size());
    (drawn ? sent : waited)++;
    largest = std::max(largest, out.size());
    all += out;
    const std::int64_t allowed = kRate * frame * kFrameNs / 1'000'000'000 + kBurst;
    ASSERT_LE(all.size(), static_cast<std::size_t>(allowed) + largest) << "frame " << frame;
  }
  EXPECT_GE(sent, 5) << "pictures stopped going out";
  EXPECT_GT(waited, 0) << "the budget never held a picture back";

  bool caught_up = false;
  for (int frame = kFrames; frame < kFrames + 35 * 3 && !caught_up; ++frame) {
    std::string out;
    caught_up = *picture.Draw(vga, c.size, budget, frame * kFrameNs, out);
    budget.Spend(out.size());
    all += out;
  }
  ASSERT_TRUE(caught_up) << "the last screen was not sent within 3 s";
  if (c.mode == PictureMode::Kitty) {
    const testing_support::KittyOutput kitty = testing_support::ReadKitty(all);
    ASSERT_TRUE(kitty.shown);
    vga::RgbFrame frame;
    vga::Render(vga, frame);
    EXPECT_TRUE(kitty.shown->rgb == frame.rgb);
  } else {
    const int cell_w = c.size.cell_width_px > 0 ? c.size.cell_width_px : kAssumedCellWidthPx;
    const int cell_h = c.size.cell_height_px > 0 ? c.size.cell_height_px : kAssumedCellHeightPx;
    SixelScreen screen(c.size.columns, c.size.rows, cell_w, cell_h);
    screen.Feed(all);
    ExpectShows(screen, vga, picture.Rect(c.size), cell_w, cell_h);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, PictureBudget,
    ::testing::Values(BudgetCase{"sixel by cells", PictureMode::Sixel, {160, 50, 10, 20}},
                      BudgetCase{"sixel whole", PictureMode::Sixel, {160, 50}},
                      BudgetCase{"kitty", PictureMode::Kitty, {160, 50, 10, 20}}),
    testing_support::NamedByWhat{});

TEST(ByteBudget, AffordsWhatHasBuiltUpAndAPictureLargerThanABurstWhenFull) {
  ByteBudget budget(1000, 500);  // 1 byte a millisecond
  constexpr std::int64_t kMs = 1'000'000;
  EXPECT_TRUE(budget.Affords(500, 0)) << "it starts full";
  budget.Spend(500);
  EXPECT_FALSE(budget.Affords(100, 99 * kMs));
  EXPECT_TRUE(budget.Affords(100, 100 * kMs));
  EXPECT_FALSE(budget.Affords(2000, 499 * kMs)) << "larger than a burst: waits for a full bucket";
  EXPECT_TRUE(budget.Affords(2000, 500 * kMs));
  budget.Spend(2000);  // below empty: the next byte waits until the debt is paid
  EXPECT_FALSE(budget.Affords(1, 2000 * kMs));
  EXPECT_TRUE(budget.Affords(1, 2001 * kMs));
  EXPECT_TRUE(budget.Affords(500, 100'000 * kMs));
  budget.Spend(1);
  EXPECT_TRUE(budget.Affords(499, 100'000 * kMs)) << "it fills to a burst, no more";
  EXPECT_FALSE(budget.Affords(500, 100'000 * kMs));
}

}  // namespace
}  // namespace platform::hosts::terminal

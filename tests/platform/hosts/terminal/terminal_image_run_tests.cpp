// SPDX-License-Identifier: GPL-2.0-or-later
// The program in a sixel or kitty terminal on a pseudo-terminal, its pictures read back.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/hosts/terminal/pty_terminal.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "support/case_name.hpp"
#include "support/kitty_decoder.hpp"
#include "support/sixel_decoder.hpp"
#include "support/sound_files.hpp"

namespace testing_support {
namespace {

using platform::hosts::terminal::TerminalSize;
using sound_fixtures::TempFolder;

constexpr int kColumns = 100, kRows = 38;

// A screenshot as 8-bit RGB, 320x200.
std::vector<std::uint8_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  png_image_free(&image);
  return rgb;
}

// What the program wrote while it had the alternate screen.
std::string_view AlternateScreenOutput(const PtyTerminal& terminal) {
  const std::string_view all = terminal.output();
  return all.substr(0, all.rfind("\x1b[?1049l"));
}

struct ImageTerminal {
  const char* what;
  const char* term;
  CellPixels cell;
  bool kitty;
};
void PrintTo(const ImageTerminal& c, std::ostream* out) {
  *out << c.what;
}

class TerminalPictures : public ::testing::TestWithParam<ImageTerminal> {};

// The first credit holds still from 8.5 s to 10 s of this run, long enough for the byte budget
// to let the picture catch up: the terminal shows the screen of that moment (a kitty picture
// until the run ends, when it is taken off).
TEST_P(TerminalPictures, ShowTheScreenOfTheSameMoment) {
  const ImageTerminal& c = GetParam();
  TempFolder folder;
  PtyTerminal terminal({"--terminal", "--time-of-day", "0", "--keys", "3 0 +1 q", "--stop-after",
                        "10", "--screenshot", "end:" + (folder / "end.png")},
                       kColumns, kRows, {std::string("TERM=") + c.term}, c.cell);
  const int status = terminal.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  const std::vector<std::uint8_t> screen = ReadPng(folder / "end.png");
  ASSERT_EQ(screen.size(), 320u * 200u * 3u);
  const TerminalSize size{kColumns, kRows, c.cell.width, c.cell.height};

  if (c.kitty) {
    const KittyOutput kitty = ReadKitty(AlternateScreenOutput(terminal));
    ASSERT_TRUE(kitty.errors.empty()) << kitty.errors.front();
    ASSERT_FALSE(kitty.placed.empty());
    EXPECT_FALSE(kitty.shown) << "the picture outlives the run";
    const KittyPicture& last = kitty.placed.back();
    const platform::hosts::terminal::CellRect rect = platform::hosts::terminal::GraphicsRect(size);
    EXPECT_EQ(last.row, rect.top);
    EXPECT_EQ(last.column, rect.left);
    EXPECT_EQ(last.keys.at("c"), std::to_string(rect.columns));
    EXPECT_EQ(last.keys.at("r"), std::to_string(rect.rows));
    EXPECT_TRUE(last.rgb == screen);
    return;
  }
  const int cell_w =
      c.cell.width > 0 ? c.cell.width : platform::hosts::terminal::kAssumedCellWidthPx;
  const int cell_h =
      c.cell.height > 0 ? c.cell.height : platform::hosts::terminal::kAssumedCellHeightPx;
  SixelScreen shown(kColumns, kRows, cell_w, cell_h);
  shown.Feed(AlternateScreenOutput(terminal));
  ASSERT_TRUE(shown.errors().empty()) << shown.errors().front();
  EXPECT_GT(shown.images(), 1);
  const platform::hosts::terminal::CellRect rect = platform::hosts::terminal::ImageRect(size);
  const int width = rect.columns * cell_w, height = rect.rows * cell_h;
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The screenshot's 8 bits a component hold the DAC's 6 in their top bits.
      const std::size_t at =
          static_cast<std::size_t>(((y * 200 / height) * 320 + x * 320 / width) * 3);
      const SixelColour expected{SixelPercent(screen[at] >> 2), SixelPercent(screen[at + 1] >> 2),
                                 SixelPercent(screen[at + 2] >> 2)};
      if (shown.pixel(rect.left * cell_w + x, rect.top * cell_h + y) != expected && ++wrong <= 3) {
        ADD_FAILURE() << "picture pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << width * height;
}

// At the end the closing screen is text: no picture may linger in its cells.
TEST_P(TerminalPictures, LeaveNothingUnderTheClosingScreen) {
  const ImageTerminal& c = GetParam();
  PtyTerminal terminal({"--terminal", "--time-of-day", "0", "--keys", "3 0 +1 q"}, kColumns, kRows,
                       {std::string("TERM=") + c.term}, c.cell);
  const int status = terminal.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Taken off, or cleared, before the text screen is drawn, whatever its colours.
  const std::string_view output = AlternateScreenOutput(terminal);
  const std::size_t last_picture = output.rfind(c.kitty ? "\x1b_Ga=T" : "\x1bP");
  const std::size_t cleared = output.rfind("\x1b[2J");
  ASSERT_NE(last_picture, std::string_view::npos);
  EXPECT_TRUE(cleared != std::string_view::npos && cleared > last_picture);
  if (c.kitty) {
    const std::size_t removed = output.rfind("\x1b_Ga=d");
    EXPECT_TRUE(removed != std::string_view::npos && removed > last_picture && removed < cleared);
  }
  if (c.kitty) {
    const KittyOutput kitty = ReadKitty(AlternateScreenOutput(terminal));
    EXPECT_GT(kitty.placed.size(), 1u);
    EXPECT_FALSE(kitty.shown) << "the last picture was not taken off";
    return;
  }
  const int cell_w =
      c.cell.width > 0 ? c.cell.width : platform::hosts::terminal::kAssumedCellWidthPx;
  const int cell_h =
      c.cell.height > 0 ? c.cell.height : platform::hosts::terminal::kAssumedCellHeightPx;
  SixelScreen shown(kColumns, kRows, cell_w, cell_h);
  shown.Feed(AlternateScreenOutput(terminal));
  EXPECT_GT(shown.images(), 1);
  int left = 0;
  for (int y = 0; y < kRows * cell_h; ++y) {
    for (int x = 0; x < kColumns * cell_w; ++x) left += shown.pixel(x, y).has_value();
  }
  EXPECT_EQ(left, 0) << "pixels of a picture under the closing screen";
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalPictures,
    ::testing::Values(ImageTerminal{"sixel by cells", "mlterm", {10, 20}, false},
                      ImageTerminal{"sixel whole", "mlterm", {}, false},
                      ImageTerminal{"kitty", "xterm-kitty", {10, 20}, true}),
    NamedByWhat{});

}  // namespace
}  // namespace testing_support

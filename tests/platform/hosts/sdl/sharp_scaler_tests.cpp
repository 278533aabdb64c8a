// SPDX-License-Identifier: GPL-2.0-or-later
// The window's sharp picture drawn on the CPU: the nearest-then-linear rule, redrawing only what
// changed, and the screen in 32-bit pixels.
#include "platform/hosts/sdl/sharp_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/hosts/screen_image.hpp"
#include "platform/vga/render.hpp"

namespace {

using platform::hosts::ColumnSpan;
using platform::hosts::Extent;
using platform::hosts::ScreenImage;
using platform::hosts::SharpScaler;
using platform::hosts::Tap;
using platform::hosts::XrgbImage;
using platform::vga::Vga;
using platform::vga::VideoMode;

// A linear congruential generator whose 32-bit arithmetic wraps, so the same seed gives the same
// picture on every run. The shift comes before the mask: it drops the low 8 bits, which repeat
// soonest in such a generator, and the mask keeps the top byte of each pixel zero.
XrgbImage Noise(Extent size, std::uint32_t seed) {
  XrgbImage image{size.width, size.height, {}};
  image.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (std::uint32_t& pixel : image.pixels) {
    seed = seed * 1103515245u + 12345u;
    pixel = seed >> 8 & 0xFFFFFFu;
  }
  return image;
}

// Draws every row over its full width, which gives the picture that partial redraws are measured
// against. The size is read from the scaler, so Configure must have been called first.
XrgbImage ScaleAll(SharpScaler& scaler, const XrgbImage& source) {
  const Extent size = scaler.destination();
  XrgbImage out{size.width, size.height, {}};
  out.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) scaler.ScaleRow(source, y, {0, size.width}, out.row(y));
  return out;
}

// Shifts 16, 8 and 0 give red, green and blue, the order in which Packed lays them out.
int Channel(std::uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// The rule in doubles: the source enlarged by whole multiples, then sampled linearly with pixel
// centres aligned and edges clamped.
struct AxisSample {
  // Both are pixels of the source, not of its enlargement; they are equal where the two enlarged
  // neighbours come from the same source pixel.
  int first, second;
  // The share of `second`, from 0 up to but not including 1; `first` has the rest.
  double weight;
};
// Exact(2, 320, 2, 800) has enlarged = 640 and p = 2.5 * 640 / 800 - 0.5 = 1.5, so i = 1 and
// enlarged pixels 1 and 2 are blended half and half, which are source pixels 0 and 1. For j = 1, p
// is 0.7 and both neighbours are source pixel 0, so no blend shows. For j = 0, p would be -0.1 and
// is clamped to 0.
AxisSample Exact(int j, int source, int multiple, int destination) {
  const int enlarged = source * multiple;
  const double p = std::clamp((j + 0.5) * enlarged / destination - 0.5, 0.0, enlarged - 1.0);
  const int i = static_cast<int>(p);
  // The cast above rounds down only because p is never negative. The min keeps the neighbour of
  // the last enlarged pixel inside the source.
  return {i / multiple, std::min(i + 1, enlarged - 1) / multiple, p - i};
}

// At a whole multiple the enlarged size is the destination size, so p comes out as j itself and
// the weight is zero.
TEST(SharpTaps, AnExactWholeMultipleIsPureNearestNeighbour) {
  struct Case {
    int source, multiple;
  };
  for (const Case& c : {Case{320, 2}, Case{200, 2}, Case{200, 5}, Case{720, 1}, Case{320, 4}}) {
    const std::vector<Tap> taps = platform::hosts::SharpTaps(c.source, c.multiple, c.source * c.multiple);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.source * c.multiple));
    for (int j = 0; j < c.source * c.multiple; ++j) {
      // With a multiple of 5, destination pixel 7 must read source pixel 1 twice with weight 0.
      EXPECT_EQ(taps[static_cast<std::size_t>(j)], (Tap{j / c.multiple, j / c.multiple, 0}))
          << c.source << "x" << c.multiple << " at " << j;
    }
  }
}

TEST(SharpScaler, MatchesNearestThenLinearWithinRounding) {
  struct Case {
    Extent source, destination;
  };
  // The sizes cover growth by whole and by broken factors, one axis shrinking while the other
  // grows (720x400 to 640x480), and both axes shrinking (320x200 to 160x120).
  for (const Case& c : {Case{{320, 200}, {640, 480}}, Case{{320, 200}, {1440, 1080}},
                        Case{{320, 200}, {800, 600}}, Case{{320, 200}, {1000, 750}},
                        Case{{320, 200}, {480, 360}}, Case{{720, 400}, {640, 480}},
                        Case{{720, 400}, {1440, 1080}}, Case{{320, 200}, {160, 120}}}) {
    SharpScaler scaler;
    ASSERT_TRUE(scaler.Configure(c.source, c.destination));
    const XrgbImage source = Noise(c.source, 7);
    const XrgbImage out = ScaleAll(scaler, source);
    const Extent enlarged = platform::hosts::WholeMultiple(c.source, c.destination);
    // The enlarged size is a whole multiple of the source on each axis, so these divisions leave
    // no remainder. The two multiples may differ, which is why rows and columns are sampled
    // separately.
    const int mx = enlarged.width / c.source.width, my = enlarged.height / c.source.height;
    int worst = 0;
    double bias = 0;  // truncating darkens blends by about 1; exact halves rounding up add 1/4
    for (int y = 0; y < c.destination.height; ++y) {
      const AxisSample r = Exact(y, c.source.height, my, c.destination.height);
      for (int x = 0; x < c.destination.width; ++x) {
        const AxisSample k = Exact(x, c.source.width, mx, c.destination.width);
        for (int shift : {0, 8, 16}) {
          const auto at = [&](int row, int column) {
            return Channel(source.row(row)[static_cast<std::size_t>(column)], shift);
          };
          // Blends along the two rows first and then between them. In doubles the order makes no
          // real difference, so this stands as the reference for integer arithmetic done in any
          // order.
          const double top = (1 - k.weight) * at(r.first, k.first) + k.weight * at(r.first, k.second);
          const double bottom = (1 - k.weight) * at(r.second, k.first) + k.weight * at(r.second, k.second);
          const double exact = (1 - r.weight) * top + r.weight * bottom;
          const int got = Channel(out.row(y)[static_cast<std::size_t>(x)], shift);
          // The error is rounded before it is compared, so one just under 2.5 still counts as 2.
          worst = std::max(worst, static_cast<int>(std::lround(std::abs(exact - got))));
          // The sum keeps its sign: errors that scatter both ways cancel, while a steady darkening
          // adds up even where each single error is small enough to pass.
          bias += got - exact;
        }
      }
    }
    const std::string sizes = std::to_string(c.source.width) + "x" + std::to_string(c.source.height) +
                              " -> " + std::to_string(c.destination.width) + "x" +
                              std::to_string(c.destination.height);
    EXPECT_LE(worst, 2) << sizes;
    // The mean over three channels of every pixel; the limit leaves room for the 1/4 from halves
    // but not for the 1 from truncation.
    EXPECT_LT(std::abs(bias) / (3.0 * c.destination.width * c.destination.height), 0.3) << sizes;
  }
}

// The third call changes only the source and the fourth only the destination, so either alone must
// count. Callers take a true result as the sign that everything has to be drawn again.
TEST(SharpScaler, ConfiguresOnlyWhenASizeChanges) {
  SharpScaler scaler;
  EXPECT_TRUE(scaler.Configure({320, 200}, {640, 480}));
  EXPECT_FALSE(scaler.Configure({320, 200}, {640, 480}));
  EXPECT_TRUE(scaler.Configure({720, 400}, {640, 480}));
  EXPECT_TRUE(scaler.Configure({720, 400}, {800, 600}));
}

// Turns the three bytes per pixel of Render's frame into the 0x00RRGGBB words of a ScreenImage, so
// the two can be compared directly. The bytes are widened before the shift, and the loop condition
// keeps an incomplete last triple from being read.
XrgbImage Packed(const platform::vga::RgbFrame& frame) {
  XrgbImage image{frame.width, frame.height, {}};
  for (std::size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
    image.pixels.push_back(std::uint32_t{frame.rgb[i]} << 16 | std::uint32_t{frame.rgb[i + 1]} << 8 |
                           frame.rgb[i + 2]);
  }
  return image;
}

// The remainder keeps pixels at 0 to 250, so registers 251 to 255 are shown nowhere until a test
// moves a pixel onto one. Every register from 0 to 250 appears in every row, since a row is longer
// than 251 and steps of 7 reach all remainders; a change to register 0 therefore touches all rows.
Vga Scene() {
  Vga vga;
  vga.SetMode(VideoMode::Graphics);
  for (int y = 0; y < platform::vga::kGraphicsHeight; ++y) {
    for (int x = 0; x < platform::vga::kGraphicsWidth; ++x) {
      vga.pixel(x, y) = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    }
  }
  return vga;
}

TEST(ScreenImage, HasTheColoursOfRenderInBothModes) {
  Vga text;
  // The first and the last cell of the 25 by 80 screen, so a wrong row or column stride shows.
  text.cell(0, 0) = {0xC4, 0x1E};
  text.cell(24, 79) = {'A', 0x4F};
  for (const Vga& vga : {Scene(), text}) {
    ScreenImage screen;
    screen.Update(vga);
    platform::vga::RgbFrame frame;
    platform::vga::Render(vga, frame);
    const XrgbImage expected = Packed(frame);
    EXPECT_EQ(screen.image().width, expected.width);
    EXPECT_EQ(screen.image().height, expected.height);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pictures.
    EXPECT_TRUE(screen.image().pixels == expected.pixels);
  }
}

using Runs = std::vector<ColumnSpan>;

// Copies the spans into a vector, which compares with == and does not depend on the screen's later
// updates.
Runs RunsOf(const ScreenImage& screen, int y) {
  const auto runs = screen.changes().row(y);
  return {runs.begin(), runs.end()};
}

// Every row but those in `expected` unchanged.
void ExpectChanges(const ScreenImage& screen, const std::vector<std::pair<int, Runs>>& expected,
                   const std::string& when) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(screen.changes().rows(), screen.image().height) << when;
  for (int y = 0; y < screen.image().height; ++y) {
    Runs want;
    for (const auto& [row, runs] : expected) {
      if (row == y) want = runs;
    }
    EXPECT_EQ(RunsOf(screen, y), want) << when << ", row " << y;
  }
}

// One ScreenImage goes through all the steps, and each expectation is relative to the update just
// before it, so the steps cannot be reordered or dropped on their own.
TEST(ScreenImage, ReportsTheChangedRunsOfEachRow) {
  ScreenImage screen;
  Vga vga = Scene();
  EXPECT_TRUE(screen.Update(vga));
  for (int y = 0; y < 200; ++y) EXPECT_EQ(RunsOf(screen, y), (Runs{{0, 320}})) << "first update, row " << y;
  // Flipping the lowest bit always picks another register, and flipping it again brings the old
  // one back.
  vga.pixel(5, 3) ^= 1;
  vga.pixel(300, 3) ^= 1;
  vga.pixel(319, 199) ^= 1;
  EXPECT_TRUE(screen.Update(vga));
  // Spans are half-open: pixel 5 alone is {5, 6}, and the last column ends at 320.
  ExpectChanges(screen, {{3, {{5, 6}, {300, 301}}}, {199, {{319, 320}}}}, "pixels far apart");
  EXPECT_FALSE(screen.Update(vga));
  ExpectChanges(screen, {}, "nothing changed");
  // Pixels a few apart make one run, and the pixels between are redone unchanged.
  vga.pixel(0, 7) ^= 1;
  vga.pixel(4, 7) ^= 1;
  vga.pixel(9, 7) ^= 1;
  vga.pixel(20, 7) ^= 1;
  vga.pixel(21, 7) ^= 1;
  EXPECT_TRUE(screen.Update(vga));
  // The three unchanged pixels between 0 and 4 are bridged, giving {0, 5}; the four between 4 and
  // 9 are not, so 9 starts a run of its own.
  ExpectChanges(screen, {{7, {{0, 5}, {9, 10}, {20, 22}}}}, "pixels close together");
  vga.pixel(4, 7) ^= 1;  // back as it was, in a run the last update took whole
  EXPECT_TRUE(screen.Update(vga));
  ExpectChanges(screen, {{7, {{4, 5}}}}, "a pixel changed back");
  vga.dac()[251] = {1, 2, 3};  // a colour no pixel uses: nothing to redo
  EXPECT_FALSE(screen.Update(vga));
  ExpectChanges(screen, {}, "an unused colour");
  vga.pixel(10, 20) = 251;
  vga.pixel(200, 20) = 251;
  // Takes in the two moved pixels, so that the next update has only the palette to report.
  screen.Update(vga);
  vga.dac()[251] = {4, 5, 6};  // a palette change redoes just the pixels of that colour
  EXPECT_TRUE(screen.Update(vga));
  ExpectChanges(screen, {{20, {{10, 11}, {200, 201}}}}, "a palette change");
  Vga text;
  EXPECT_TRUE(screen.Update(text));
  ExpectChanges(screen, [] {
    std::vector<std::pair<int, Runs>> all;
    // Text is 80 cells of 9 columns by 25 of 16 rows, so the picture changes size and every row is
    // new.
    for (int y = 0; y < 400; ++y) all.push_back({y, {{0, 720}}});
    return all;
  }(), "a change of mode");
  EXPECT_FALSE(screen.Update(text));
  ExpectChanges(screen, {}, "the same text");
  text.cell(0, 1) = {'A', 0x07};
  text.cell(0, 79) = {'B', 0x07};
  EXPECT_TRUE(screen.Update(text));
  for (int y = 0; y < 16; ++y) {  // the glyphs' own columns, within their cells
    for (const ColumnSpan& run : RunsOf(screen, y)) {
      // Cell 1 covers columns 9 to 17 and cell 79 columns 711 to 719. A row without runs passes
      // here, which is why row 5 is then required to have some.
      EXPECT_TRUE((run.begin >= 9 && run.end <= 18) || (run.begin >= 711 && run.end <= 720)) << "text row " << y;
    }
  }
  EXPECT_FALSE(RunsOf(screen, 5).empty());
  EXPECT_TRUE(RunsOf(screen, 16).empty());
  text.cell(0, 1) = {'A', 0x00};  // black on black: another cell, but no other pixel than a blank
  text.cell(0, 79) = {' ', 0x07};
  // Sets the starting point: both glyphs vanish here, so this update does report changes and its
  // result is not the one under test.
  screen.Update(text);
  text.cell(0, 1) = {' ', 0x07};
  EXPECT_FALSE(screen.Update(text));
  ExpectChanges(screen, {}, "other cells that look the same");
  platform::vga::RgbFrame frame;
  platform::vga::Render(text, frame);
  EXPECT_TRUE(screen.image().pixels == Packed(frame).pixels);
}

// Rows the PC wrote nothing to are not compared again; every way a row can change still shows,
// from another Vga or a copy whose rows were written as often too.
TEST(ScreenImage, SeesEveryWayARowCanChange) {
  struct Case {
    std::string name;
    std::function<void(Vga& shown, Vga& other)> change;  // then `shown` is updated again
  };
  const std::vector<Case> cases = {
      {"a pixel", [](Vga& shown, Vga&) { shown.pixel(7, 3) = 9; }},
      {"the whole memory", [](Vga& shown, Vga&) { shown.pixels()[3 * 320 + 7] = 9; }},
      {"a copy of another screen", [](Vga& shown, Vga& other) { shown = other; }},
      {"a switch of mode and back", [](Vga& shown, Vga&) {
         // No update comes between the two switches, so the screen is in graphics mode each time
         // the image looks at it.
         shown.SetMode(VideoMode::Text);
         shown.SetMode(VideoMode::Graphics);
         shown.pixel(7, 3) = 9;
       }},
  };
  for (const Case& c : cases) {
    Vga shown;
    shown.SetMode(VideoMode::Graphics);
    Vga other = shown;
    shown.pixel(7, 3) = 1;  // both rows written once: the same marks
    other.pixel(7, 3) = 9;
    ScreenImage screen;
    screen.Update(shown);
    c.change(shown, other);
    // In each case the pixel goes from 1 to 9 by a different route, so one expectation serves them
    // all.
    EXPECT_TRUE(screen.Update(shown)) << c.name;
    ExpectChanges(screen, {{3, {{7, 8}}}}, c.name);
  }
  // Another Vga with the same marks, given to the same image.
  Vga first, second;
  for (Vga* vga : {&first, &second}) vga->SetMode(VideoMode::Graphics);
  first.pixel(7, 3) = 1;
  second.pixel(7, 3) = 9;
  ScreenImage screen;
  screen.Update(first);
  EXPECT_TRUE(screen.Update(second));
  ExpectChanges(screen, {{3, {{7, 8}}}}, "another Vga");
}

// A palette change redoes the pixels that show a changed register now, those moved onto it in
// the same update or before included, and none that moved off it.
TEST(ScreenImage, RecoloursWhereTheRegistersAreShownNow) {
  struct Step {
    std::string name;
    std::function<void(Vga&)> apply;
    // What the update after `apply` must report; an empty list also means that Update must return
    // false.
    std::vector<std::pair<int, Runs>> changes;
  };
  const std::vector<Step> steps = {
      {"a pixel moved onto a register", [](Vga& v) { v.pixel(50, 40) = 252; }, {{40, {{50, 51}}}}},
      {"that register recoloured",
       [](Vga& v) {
         v.dac()[252] = {9, 9, 9};
       },
       {{40, {{50, 51}}}}},
      {"the pixel moved off it", [](Vga& v) { v.pixel(50, 40) = 0; }, {{40, {{50, 51}}}}},
      {"the register recoloured again, shown nowhere",
       [](Vga& v) {
         v.dac()[252] = {1, 1, 1};
       },
       {}},
      {"a pixel moved onto a register as it is recoloured",
       [](Vga& v) {
         v.pixel(7, 41) = 253, v.dac()[253] = {3, 4, 5};
       },
       {{41, {{7, 8}}}}},
      {"a recolouring and a move elsewhere in the same row",
       [](Vga& v) {
         // Pixel 7 still shows register 253 and is recoloured where it stands, while pixel 300
         // moves; both must be reported.
         v.dac()[253] = {6, 7, 8}, v.pixel(300, 41) = 1;
       },
       {{41, {{7, 8}, {300, 301}}}}},
      {"two registers recoloured in rows apart",
       [](Vga& v) {
         // Pixel (50, 40) left register 252 two recolourings ago, so only the pixel just moved
         // onto it shows up, beside the one still on 253.
         v.pixel(0, 199) = 252, v.dac()[252] = {2, 2, 2}, v.dac()[253] = {9, 8, 7};
       },
       {{41, {{7, 8}}}, {199, {{0, 1}}}}},
      {"a register recoloured to what it showed before it",
       [](Vga& v) {
         v.dac()[253] = {9, 8, 7};
       },
       {}},
  };
  Vga vga = Scene();
  vga.dac()[1] = {20, 30, 40};  // unlike register 0
  vga.dac()[252] = {63, 0, 0};
  vga.dac()[253] = {0, 63, 0};
  ScreenImage screen;
  screen.Update(vga);
  // The steps share one Vga and one image, so each starts from the pixels and registers the
  // earlier ones left.
  for (const Step& step : steps) {
    step.apply(vga);
    EXPECT_EQ(screen.Update(vga), !step.changes.empty()) << step.name;
    ExpectChanges(screen, step.changes, step.name);
    platform::vga::RgbFrame frame;
    platform::vga::Render(vga, frame);
    // The runs alone could be right while the pixels are stale, so the whole picture is checked
    // against a fresh Render.
    EXPECT_TRUE(screen.image().pixels == Packed(frame).pixels) << step.name;
  }
}

// Redrawing only the columns ColumnsToRedo names, after a change, gives the full redraw.
TEST(SharpScaler, RedrawingWhatChangedEqualsRedrawingAll) {
  struct Change {
    std::string name;
    std::function<void(Vga&)> apply;
  };
  const std::vector<Change> changes = {
      {"top left pixel", [](Vga& v) { v.pixel(0, 0) = 250; }},
      {"bottom right pixel", [](Vga& v) { v.pixel(319, 199) = 250; }},
      {"pixels far apart in a row", [](Vga& v) { v.pixel(1, 100) = 3, v.pixel(318, 100) = 3; }},
      {"pixels a few apart", [](Vga& v) { v.pixel(40, 60) = 3, v.pixel(43, 60) = 3, v.pixel(49, 61) = 3; }},
      {"runs in the rows a blend reads",
       [](Vga& v) { v.pixel(10, 30) = 3, v.pixel(90, 30) = 3, v.pixel(50, 31) = 3, v.pixel(91, 31) = 3; }},
      {"neighbouring rows", [](Vga& v) { v.pixel(160, 49) = 9, v.pixel(161, 50) = 9; }},
      {"a whole row", [](Vga& v) { std::fill_n(&v.pixel(0, 77), 320, std::uint8_t{1}); }},
      {"the palette", [](Vga& v) { v.dac()[0] = {63, 63, 63}; }},
      {"text mode", [](Vga& v) { v.SetMode(VideoMode::Text), v.cell(3, 3) = {'x', 0x1F}; }},
  };
  for (const Extent destination : {Extent{640, 480}, Extent{1440, 1080}, Extent{1000, 750}, Extent{480, 360}}) {
    for (const Change& change : changes) {
      Vga vga = Scene();
      ScreenImage screen;
      screen.Update(vga);
      SharpScaler scaler;
      scaler.Configure({screen.image().width, screen.image().height}, destination);
      XrgbImage shown = ScaleAll(scaler, screen.image());

      change.apply(vga);
      screen.Update(vga);
      // Only the switch to text changes the source size, from 320x200 to 720x400. What was drawn
      // before then no longer matches the new source anywhere, so the runs below are replaced by
      // whole rows.
      const bool resized = scaler.Configure({screen.image().width, screen.image().height}, destination);
      std::vector<ColumnSpan> runs;
      for (int y = 0; y < destination.height; ++y) {
        scaler.ColumnsToRedo(y, screen.changes(), runs);
        if (resized) runs.assign(1, {0, destination.width});
        for (const ColumnSpan& run : runs) scaler.ScaleRow(screen.image(), y, run, shown.row(y));
      }
      const XrgbImage full = ScaleAll(scaler, screen.image());
      // `shown` began as the picture before the change, so any column that ColumnsToRedo leaves
      // out by mistake keeps an old pixel and breaks the equality.
      EXPECT_TRUE(shown.pixels == full.pixels) << change.name << " at " << destination.width << "x"
                                               << destination.height;
    }
  }
}

// Two pixels at both ends of a row redo the columns near them, not the row between.
TEST(SharpScaler, RedoesOnlyTheColumnsNearEachChange) {
  for (const Extent destination : {Extent{640, 480}, Extent{1000, 750}, Extent{1440, 1080}}) {
    Vga vga = Scene();
    ScreenImage screen;
    screen.Update(vga);
    vga.pixel(1, 100) = 3, vga.pixel(318, 100) = 3;
    screen.Update(vga);
    SharpScaler scaler;
    scaler.Configure({320, 200}, destination);
    std::vector<ColumnSpan> runs;
    int rows = 0;
    for (int y = 0; y < destination.height; ++y) {
      scaler.ColumnsToRedo(y, screen.changes(), runs);
      if (runs.empty()) continue;
      ++rows;
      // Must stop the test on failure, since both runs are indexed just below.
      ASSERT_EQ(runs.size(), 2u) << destination.width << " row " << y;
      // Room for twice the width of a source pixel plus 2 for rounding: 6 columns at 640, 8 at
      // 1000 and 11 at 1440.
      const int most = 2 * destination.width / 320 + 2;
      EXPECT_LE(runs[0].end - runs[0].begin, most) << destination.width << " row " << y;
      EXPECT_LE(runs[1].end - runs[1].begin, most) << destination.width << " row " << y;
    }
    // The same allowance for height: 6 rows at 480, 9 at 750 and 12 at 1080.
    EXPECT_LE(rows, 2 * destination.height / 200 + 2) << destination.width;
  }
}

TEST(SharpScaler, AnUnchangedScreenRedoesNothing) {
  SharpScaler scaler;
  scaler.Configure({320, 200}, {1000, 750});
  platform::hosts::RowChanges none;
  none.Clear();
  // Every source row has to be closed, even one without runs, so that the changes hold 200 empty
  // rows.
  for (int y = 0; y < 200; ++y) none.EndRow();
  // Starts with a leftover run, to show that ColumnsToRedo empties the list and does not add to
  // it.
  std::vector<ColumnSpan> runs{{1, 2}};
  for (int y = 0; y < 750; ++y) {
    scaler.ColumnsToRedo(y, none, runs);
    EXPECT_TRUE(runs.empty()) << y;
  }
}

}  // namespace

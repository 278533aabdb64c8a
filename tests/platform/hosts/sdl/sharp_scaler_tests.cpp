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

XrgbImage Noise(Extent size, std::uint32_t seed) {
  XrgbImage image{size.width, size.height, {}};
  image.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (std::uint32_t& pixel : image.pixels) {
    seed = seed * 1103515245u + 12345u;
    pixel = seed >> 8 & 0xFFFFFFu;
  }
  return image;
}

XrgbImage ScaleAll(SharpScaler& scaler, const XrgbImage& source) {
  const Extent size = scaler.destination();
  XrgbImage out{size.width, size.height, {}};
  out.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) scaler.ScaleRow(source, y, {0, size.width}, out.row(y));
  return out;
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// The rule in doubles: the source enlarged by whole multiples, then sampled linearly with pixel
// centres aligned and edges clamped.
struct AxisSample {
  int first, second;
  double weight;
};
AxisSample Exact(int j, int source, int multiple, int destination) {
  const int enlarged = source * multiple;
  const double p = std::clamp((j + 0.5) * enlarged / destination - 0.5, 0.0, enlarged - 1.0);
  const int i = static_cast<int>(p);
  return {i / multiple, std::min(i + 1, enlarged - 1) / multiple, p - i};
}

TEST(SharpTaps, AnExactWholeMultipleIsPureNearestNeighbour) {
  struct Case {
    int source, multiple;
  };
  for (const Case& c : {Case{320, 2}, Case{200, 2}, Case{200, 5}, Case{720, 1}, Case{320, 4}}) {
    const std::vector<Tap> taps = platform::hosts::SharpTaps(c.source, c.multiple, c.source * c.multiple);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.source * c.multiple));
    for (int j = 0; j < c.source * c.multiple; ++j) {
      EXPECT_EQ(taps[static_cast<std::size_t>(j)], (Tap{j / c.multiple, j / c.multiple, 0}))
          << c.source << "x" << c.multiple << " at " << j;
    }
  }
}

TEST(SharpScaler, MatchesNearestThenLinearWithinRounding) {
  struct Case {
    Extent source, destination;
  };
  for (const Case& c : {Case{{320, 200}, {640, 480}}, Case{{320, 200}, {1440, 1080}},
                        Case{{320, 200}, {800, 600}}, Case{{320, 200}, {1000, 750}},
                        Case{{320, 200}, {480, 360}}, Case{{720, 400}, {640, 480}},
                        Case{{720, 400}, {1440, 1080}}, Case{{320, 200}, {160, 120}}}) {
    SharpScaler scaler;
    ASSERT_TRUE(scaler.Configure(c.source, c.destination));
    const XrgbImage source = Noise(c.source, 7);
    const XrgbImage out = ScaleAll(scaler, source);
    const Extent enlarged = platform::hosts::WholeMultiple(c.source, c.destination);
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
          const double top = (1 - k.weight) * at(r.first, k.first) + k.weight * at(r.first, k.second);
          const double bottom = (1 - k.weight) * at(r.second, k.first) + k.weight * at(r.second, k.second);
          const double exact = (1 - r.weight) * top + r.weight * bottom;
          const int got = Channel(out.row(y)[static_cast<std::size_t>(x)], shift);
          worst = std::max(worst, static_cast<int>(std::lround(std::abs(exact - got))));
          bias += got - exact;
        }
      }
    }
    const std::string sizes = std::to_string(c.source.width) + "x" + std::to_string(c.source.height) +
                              " -> " + std::to_string(c.destination.width) + "x" +
                              std::to_string(c.destination.height);
    EXPECT_LE(worst, 2) << sizes;
    EXPECT_LT(std::abs(bias) / (3.0 * c.destination.width * c.destination.height), 0.3) << sizes;
  }
}

TEST(SharpScaler, ConfiguresOnlyWhenASizeChanges) {
  SharpScaler scaler;
  EXPECT_TRUE(scaler.Configure({320, 200}, {640, 480}));
  EXPECT_FALSE(scaler.Configure({320, 200}, {640, 480}));
  EXPECT_TRUE(scaler.Configure({720, 400}, {640, 480}));
  EXPECT_TRUE(scaler.Configure({720, 400}, {800, 600}));
}

XrgbImage Packed(const platform::vga::RgbFrame& frame) {
  XrgbImage image{frame.width, frame.height, {}};
  for (std::size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
    image.pixels.push_back(std::uint32_t{frame.rgb[i]} << 16 | std::uint32_t{frame.rgb[i + 1]} << 8 |
                           frame.rgb[i + 2]);
  }
  return image;
}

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
    EXPECT_TRUE(screen.image().pixels == expected.pixels);
  }
}

TEST(ScreenImage, ReportsExactlyTheChangedColumnsOfEachRow) {
  ScreenImage screen;
  Vga vga = Scene();
  screen.Update(vga);
  for (const ColumnSpan& row : screen.changes()) EXPECT_EQ(row, (ColumnSpan{0, 320}));
  vga.pixel(5, 3) ^= 1;
  vga.pixel(300, 3) ^= 1;
  vga.pixel(319, 199) ^= 1;
  screen.Update(vga);
  for (int y = 0; y < 200; ++y) {
    const ColumnSpan expected = y == 3 ? ColumnSpan{5, 301} : y == 199 ? ColumnSpan{319, 320} : ColumnSpan{};
    EXPECT_EQ(screen.changes()[static_cast<std::size_t>(y)], expected) << "row " << y;
  }
  screen.Update(vga);
  for (const ColumnSpan& row : screen.changes()) EXPECT_TRUE(row.empty());
  vga.dac()[251] = {1, 2, 3};  // a colour no pixel uses: nothing to redo
  screen.Update(vga);
  for (const ColumnSpan& row : screen.changes()) EXPECT_TRUE(row.empty());
  vga.pixel(10, 20) = 251;
  vga.pixel(200, 20) = 251;
  screen.Update(vga);
  vga.dac()[251] = {4, 5, 6};  // a palette change redoes just the pixels of that colour
  screen.Update(vga);
  for (int y = 0; y < 200; ++y) {
    const ColumnSpan expected = y == 20 ? ColumnSpan{10, 201} : ColumnSpan{};
    EXPECT_EQ(screen.changes()[static_cast<std::size_t>(y)], expected) << "row " << y;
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
      const bool resized = scaler.Configure({screen.image().width, screen.image().height}, destination);
      for (int y = 0; y < destination.height; ++y) {
        const ColumnSpan columns =
            resized ? ColumnSpan{0, destination.width} : scaler.ColumnsToRedo(y, screen.changes());
        scaler.ScaleRow(screen.image(), y, columns, shown.row(y));
      }
      const XrgbImage full = ScaleAll(scaler, screen.image());
      EXPECT_TRUE(shown.pixels == full.pixels) << change.name << " at " << destination.width << "x"
                                               << destination.height;
    }
  }
}

TEST(SharpScaler, AnUnchangedScreenRedoesNothing) {
  SharpScaler scaler;
  scaler.Configure({320, 200}, {1000, 750});
  const std::vector<ColumnSpan> none(200);
  for (int y = 0; y < 750; ++y) EXPECT_TRUE(scaler.ColumnsToRedo(y, none).empty()) << y;
}

}  // namespace

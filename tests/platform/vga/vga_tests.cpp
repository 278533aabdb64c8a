// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/vga.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using platform::vga::Dac;
using platform::vga::DefaultGraphicsPalette;
using platform::vga::DefaultTextPalette;
using platform::vga::kDacDataPort;
using platform::vga::kDacReadIndexPort;
using platform::vga::kDacWriteIndexPort;
using platform::vga::Rgb6;
using platform::vga::TextCell;
using platform::vga::Vga;
using platform::vga::VideoMode;

// Components run from 0 to 63, with 42 and 21 as two thirds and one third. Colour 6 breaks the
// pattern with green at 21, which makes it brown instead of dark yellow. Both palettes are checked
// against this table.
constexpr std::array<Rgb6, 16> kEgaColours = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

TEST(DefaultGraphicsPalette, StartsWithTheSixteenEgaColours) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(DefaultGraphicsPalette()[i], kEgaColours[i]) << "register " << i;
}

TEST(DefaultGraphicsPalette, HasTheGreyRampAt16) {
  constexpr std::array<std::uint8_t, 16> kGrey = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(DefaultGraphicsPalette()[16 + k], (Rgb6{kGrey[k], kGrey[k], kGrey[k]})) << "register " << 16 + k;
}

// The wheels fill registers 32 to 247 as nine runs of 24 hues. Brightness drops at 104 and 176,
// and within each group of 72 the saturation drops every 24, as at 32, 56 and 80. Registers 55 and
// 247 are the last hues of the first and last wheels.
TEST(DefaultGraphicsPalette, HueWheelsMatchTheStandardVgaPalette) {
  struct Case {
    int index;
    Rgb6 colour;
  };
  const std::array<Case, 12> cases = {{
      {32, {0, 0, 63}},
      {40, {63, 0, 0}},
      {48, {0, 63, 0}},
      {55, {0, 16, 63}},
      {56, {31, 31, 63}},
      {60, {63, 31, 63}},
      {68, {63, 63, 31}},
      {80, {45, 45, 63}},
      {104, {0, 0, 28}},
      {176, {0, 0, 16}},
      {224, {11, 11, 16}},
      {247, {11, 12, 16}},
  }};
  for (const Case& c : cases) EXPECT_EQ(DefaultGraphicsPalette()[c.index], c.colour) << "register " << c.index;
  for (int i = 248; i < 256; ++i) EXPECT_EQ(DefaultGraphicsPalette()[i], Rgb6{}) << "register " << i;
}

// Bits 0 to 2 add 42 to blue, green and red, and bits 3 to 5 add 21 to the same three. Register 20
// has bits 2 and 4 set, which gives {42, 21, 0}, the brown of text colour 6; register 62 gives
// {63, 63, 21}, the yellow of colour 14.
TEST(DefaultTextPalette, HoldsTheSixtyFourEgaColoursFromTheirBits) {
  const Dac& dac = DefaultTextPalette();
  for (int i = 0; i < 64; ++i) {
    const auto bit = [i](int n) { return (i >> n) & 1; };
    const Rgb6 expected{static_cast<std::uint8_t>(42 * bit(2) + 21 * bit(5)),
                        static_cast<std::uint8_t>(42 * bit(1) + 21 * bit(4)),
                        static_cast<std::uint8_t>(42 * bit(0) + 21 * bit(3))};
    EXPECT_EQ(dac[i], expected) << "register " << i;
  }
  // Six bits address 64 colours, so the rest of the 256 registers stay at the default value.
  for (int i = 64; i < 256; ++i) EXPECT_EQ(dac[i], Rgb6{}) << "register " << i;
}

TEST(DefaultTextPalette, AttributeMapShowsTheSixteenTextColours) {
  // Through the attribute map the text screen shows the same 16 colours as graphics 0..15.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(DefaultTextPalette()[platform::vga::kTextAttributeMap[i]], kEgaColours[i]) << "colour " << i;
}

TEST(Vga, PowersOnInBlankGreyOnBlackText) {
  const Vga vga;
  EXPECT_EQ(vga.mode(), VideoMode::Text);
  // ASSERT stops at the first wrong cell instead of reporting the same fault for the whole screen.
  for (const TextCell& cell : vga.text()) ASSERT_EQ(cell, (TextCell{' ', 0x07}));
  EXPECT_EQ(vga.dac(), DefaultTextPalette());
}

TEST(Vga, SwitchingModeClearsMemoryAndReloadsThatModesPalette) {
  Vga vga;
  vga.SetMode(VideoMode::Graphics);
  vga.pixel(10, 20) = 99;
  vga.dac()[0] = {1, 2, 3};
  // Setting the mode that is already active still counts as a full reset, so callers lose their
  // pixels and palette changes.
  vga.SetMode(VideoMode::Graphics);
  EXPECT_EQ(vga.pixel(10, 20), 0);
  EXPECT_EQ(vga.dac(), DefaultGraphicsPalette());

  // Written while graphics is active, so the switch to text has to clear the cells as well as
  // change the mode.
  vga.cell(3, 4) = {'X', 0x1F};
  vga.SetMode(VideoMode::Text);
  EXPECT_EQ(vga.mode(), VideoMode::Text);
  EXPECT_EQ(vga.cell(3, 4), (TextCell{' ', 0x07}));
  EXPECT_EQ(vga.dac(), DefaultTextPalette());
}

class DacPorts : public ::testing::Test {
 protected:
  // One index write is followed by three data writes in the order red, green, blue. The write
  // index then stands at the next register.
  void WriteRegister(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    vga.OutPort(kDacReadIndexPort, index);  // the demo sets both indices, read first
    vga.OutPort(kDacWriteIndexPort, index);
    for (const std::uint8_t v : {r, g, b}) vga.OutPort(kDacDataPort, v);
  }
  // Each read from the data port moves on one component, so the three reads must stay in this
  // order. Setting the index first makes the result independent of earlier reads.
  Rgb6 ReadRegister(std::uint8_t index) {
    vga.OutPort(kDacReadIndexPort, index);
    const std::uint8_t r = vga.InPort(kDacDataPort);
    const std::uint8_t g = vga.InPort(kDacDataPort);
    const std::uint8_t b = vga.InPort(kDacDataPort);
    return {r, g, b};
  }
  Vga vga;
};

TEST_F(DacPorts, WriteAndReadOneRegister) {
  WriteRegister(45, 45, 46, 51);
  EXPECT_EQ(vga.dac()[45], (Rgb6{45, 46, 51}));
  EXPECT_EQ(ReadRegister(45), (Rgb6{45, 46, 51}));
  // The neighbours are compared with the defaults to catch a write that lands one register off or
  // spills over.
  EXPECT_EQ(vga.dac()[44], DefaultTextPalette()[44]);
  EXPECT_EQ(vga.dac()[46], DefaultTextPalette()[46]);
}

TEST_F(DacPorts, IndexMovesOnAfterBlueAndWrapsAfter255) {
  vga.OutPort(kDacWriteIndexPort, 255);
  // Six values make two registers: 1, 2, 3 fill 255, then the index wraps and 4, 5, 6 go to
  // register 0.
  for (const std::uint8_t v : std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}) vga.OutPort(kDacDataPort, v);
  EXPECT_EQ(vga.dac()[255], (Rgb6{1, 2, 3}));
  EXPECT_EQ(vga.dac()[0], (Rgb6{4, 5, 6}));

  vga.OutPort(kDacReadIndexPort, 255);
  std::array<std::uint8_t, 6> read{};
  for (std::uint8_t& v : read) v = vga.InPort(kDacDataPort);
  EXPECT_EQ(read, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DacPorts, NewIndexRestartsAtRed) {
  vga.OutPort(kDacWriteIndexPort, 5);
  // A component takes effect as soon as it is written, without waiting for blue: register 5 ends
  // with red 9 and its old green and blue.
  vga.OutPort(kDacDataPort, 9);  // only red of register 5
  // The new index drops the unfinished triple. If the position carried over, 10 would be stored as
  // green instead of red.
  WriteRegister(7, 10, 11, 12);
  EXPECT_EQ(vga.dac()[5], (Rgb6{9, DefaultTextPalette()[5].g, DefaultTextPalette()[5].b}));
  EXPECT_EQ(vga.dac()[7], (Rgb6{10, 11, 12}));

  vga.OutPort(kDacReadIndexPort, 7);
  EXPECT_EQ(vga.InPort(kDacDataPort), 10);
  // Setting the same index again also returns to red; without it the next read would give green,
  // 11.
  vga.OutPort(kDacReadIndexPort, 7);
  EXPECT_EQ(vga.InPort(kDacDataPort), 10);
}

TEST_F(DacPorts, KeepsOnlySixBitsAndIgnoresOtherPorts) {
  // The top two bits are dropped, not clamped: 0xFF and 0x7F become 63, while 0x40 becomes 0.
  WriteRegister(1, 0xFF, 0x40, 0x7F);
  EXPECT_EQ(ReadRegister(1), (Rgb6{63, 0, 63}));
  // A copy, not a reference, so that it keeps the palette as it was before the port writes.
  const Dac before = vga.dac();
  vga.OutPort(0x3C6, 0);
  vga.OutPort(0x3DA, 1);
  EXPECT_EQ(vga.dac(), before);
}

}  // namespace

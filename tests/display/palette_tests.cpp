// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/palette.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/flags.hpp"
#include "display_fixture.hpp"
#include "demo_palette.hpp"
#include "platform/clock.hpp"

namespace {

using display::CpuClass;
using display::Flag;
using display_testing::DemoPaletteByFormula;
using display_testing::GraphicsScreen;
using display_testing::Machine;
using display_testing::TextScreen;
using platform::vga::Rgb6;

constexpr Rgb6 kBlack{0, 0, 0};

// The demo's start-up order: the line count, then the palette components.
class DemoPaletteLoaded : public GraphicsScreen {
 protected:
  DemoPaletteLoaded() {
    // Data items are read in sequence. This call takes the line count off the front; without it
    // the count would be read as the first palette component and the rest would shift by one.
    m.screen.ReadDataItem();
    display::ReadDemoPalette(m.screen, palette_text);
    display::ApplyDemoPalette(m.screen, palette_text);
  }
  // Reads the live DAC through a reference, so a test sees registers as they stand after its own
  // writes and fade steps.
  const Rgb6& Register(int index) const { return m.pc.vga().dac()[index]; }
  display::PaletteTable palette_text;
};

TEST_F(DemoPaletteLoaded, EveryRegisterFollowsTheRampsAndWheels) {
  const platform::vga::Dac expected = DemoPaletteByFormula();
  for (int reg = 0; reg < 256; ++reg) EXPECT_EQ(Register(reg), expected[reg]) << "register " << reg;

  // These literals do not depend on DemoPaletteByFormula, so they still hold the palette to fixed
  // colours if the helper changes.
  EXPECT_EQ(Register(56), (Rgb6{31, 31, 63}));
  EXPECT_EQ(Register(60), (Rgb6{63, 31, 63}));
  EXPECT_EQ(Register(68), (Rgb6{63, 63, 31}));
  EXPECT_EQ(Register(104), (Rgb6{0, 0, 28}));
  EXPECT_EQ(Register(247), (Rgb6{11, 12, 16}));
  EXPECT_EQ(Register(45), (Rgb6{45, 45, 51}));
}

TEST_F(DemoPaletteLoaded, DiffersFromTheDefaultOnlyInTheBlueGreyRampAndTheLastRegister) {
  const auto& standard = platform::vga::DefaultGraphicsPalette();
  for (int reg = 0; reg < 256; ++reg) {
    // Both directions are checked: the 17 registers 32..48 and register 255 must differ from the
    // default, and the others must match it.
    const bool own = (reg >= 32 && reg <= 48) || reg == 255;
    if (own) {
      EXPECT_NE(Register(reg), standard[reg]) << "register " << reg;
    } else {
      EXPECT_EQ(Register(reg), standard[reg]) << "register " << reg;
    }
  }
}

TEST_F(DemoPaletteLoaded, KeepsTheComponentTextsInRegisterOrder) {
  // Entry 0 is unused. Register r has its red, green and blue texts in entries 3r + 1 to 3r + 3,
  // so register 45 starts at 3 * 45 + 1 = 136.
  EXPECT_TRUE(palette_text[0].empty());
  // Register 45, entries 136..138.
  EXPECT_EQ(std::stoi(palette_text[136]), 45);
  EXPECT_EQ(std::stoi(palette_text[137]), 45);
  EXPECT_EQ(std::stoi(palette_text[138]), 51);
  // The message lines come next in the table.
  EXPECT_EQ(m.screen.ReadDataItem(), "Hello everyone! This is my (Quillo3's)  ");
}

TEST(ApplyDemoPalette, WritesRegisterZeroAndIgnoresBlanksAroundNumerals) {
  Machine m;
  m.screen.SetGraphicsScreen();
  // Register 0 starts out lit, so finding it black afterwards proves that ApplyDemoPalette wrote
  // it.
  m.screen.WritePaletteRegister(0, 9, 9, 9);
  display::PaletteTable text;
  // Gives the entries not set below a valid numeral; only registers 0 and 1 are looked at
  // afterwards.
  text.fill("0");
  text[1] = "  0";
  text[4] = "7  ";  // register 1
  text[5] = " 12 ";
  text[6] = "63";
  display::ApplyDemoPalette(m.screen, text);
  EXPECT_EQ(m.pc.vga().dac()[0], kBlack);
  EXPECT_EQ(m.pc.vga().dac()[1], (Rgb6{7, 12, 63}));
}

TEST_F(DemoPaletteLoaded, FadeStepFinishesOnItsSixtyThirdCallWithEverythingBlack) {
  m.screen.WritePaletteRegister(0, 5, 6, 7);
  Flag fade_done = Flag::no;
  int calls = 0;
  // The limit of 100 ends the loop if the flag is never set; the count check below then fails
  // instead of the test hanging.
  while (fade_done == Flag::no && calls < 100) {
    display::FadeStep(m.screen, CpuClass::P60, fade_done);
    ++calls;
  }
  // A DAC component is at most 63 and loses one per call, so 63 calls bring the brightest one to
  // 0. The flag is set in the call that reaches black, with no extra call to notice it.
  EXPECT_EQ(calls, 63);
  EXPECT_EQ(Register(0), (Rgb6{5, 6, 7})) << "register 0 is never faded";
  for (int reg = 1; reg < 256; ++reg) EXPECT_EQ(Register(reg), kBlack) << "register " << reg;
}

TEST_F(DemoPaletteLoaded, FadeStepLooksAtRegister255Alone) {
  // Register 255 is made black by hand while the rest of the palette is still lit. One call must
  // then report the end, although register 15 has only gone from 63 to 62.
  m.screen.WritePaletteRegister(255, 0, 0, 0);
  Flag fade_done = Flag::no;
  display::FadeStep(m.screen, CpuClass::P60, fade_done);
  EXPECT_EQ(fade_done, Flag::ok);
  EXPECT_EQ(Register(15), (Rgb6{62, 62, 62})) << "still lit";
}

TEST_F(DemoPaletteLoaded, FadeStepNeverClearsTheFlag) {
  // Register 255 is still lit after one step, so this call has no cause to set the flag; it must
  // leave the earlier value alone.
  Flag fade_done = Flag::ok;
  display::FadeStep(m.screen, CpuClass::P60, fade_done);
  EXPECT_EQ(fade_done, Flag::ok);
}

TEST(FadeStep, DarkensEachComponentByOneAndStopsAtZero) {
  Machine m;
  m.screen.SetGraphicsScreen();
  // Covers the lower limit: 1 goes to 0, 2 goes to 1, and a component already at 0 stays there
  // instead of wrapping round.
  m.screen.WritePaletteRegister(1, 1, 0, 2);
  m.screen.WritePaletteRegister(200, 63, 40, 0);
  Flag fade_done = Flag::no;
  display::FadeStep(m.screen, CpuClass::slow, fade_done);
  EXPECT_EQ(m.pc.vga().dac()[1], (Rgb6{0, 0, 1}));
  EXPECT_EQ(m.pc.vga().dac()[200], (Rgb6{62, 39, 0}));
  EXPECT_EQ(fade_done, Flag::ok) << "the default palette's register 255 is black";
}

TEST(BlackOutPalette, LeavesOnlyRegisterZero) {
  Machine m;
  m.screen.SetGraphicsScreen();
  // A colour other than black makes it visible if register 0 is cleared along with the others.
  m.screen.WritePaletteRegister(0, 1, 2, 3);
  display::BlackOutPalette(m.screen);
  EXPECT_EQ(m.pc.vga().dac()[0], (Rgb6{1, 2, 3}));
  for (int reg = 1; reg < 256; ++reg) EXPECT_EQ(m.pc.vga().dac()[reg], kBlack) << "register " << reg;
}

TEST_F(TextScreen, FadeTextColoursDimsTextColoursOneToFiveAndSevenOnly) {
  display::FadeTextColours(m.screen, CpuClass::fast);
  const auto& dac = m.pc.vga().dac();
  const auto& standard = platform::vga::DefaultTextPalette();
  for (int colour = 0; colour < 16; ++colour) {
    // Text colours reach the DAC through the attribute map. On a VGA in text mode colour 6 goes to
    // register 20 and colours 8..15 to 56..63, so clearing registers 1..15 dims just colours 1..5
    // and 7.
    const int reg = platform::vga::kTextAttributeMap[colour];
    const bool dimmed = (colour >= 1 && colour <= 5) || colour == 7;
    EXPECT_EQ(dac[reg], dimmed ? kBlack : standard[reg]) << "text colour " << colour;
  }
  // Registers 1..15 all go black, including those that no text colour uses.
  for (int reg = 1; reg <= 15; ++reg) EXPECT_EQ(dac[reg], kBlack) << "register " << reg;
  EXPECT_EQ(dac[0], standard[0]);
  EXPECT_NE(dac[20], kBlack);
}

// Every darkened register is one read and one write, each followed by the spin delay of the class.
TEST(FadeTiming, FollowsTheCostTable) {
  struct Case {
    CpuClass cpu;
    platform::MachineClass machine;
    std::int64_t text_fade_delay;
    std::int64_t fade_step_delay;
  };
  for (const Case& c : {Case{CpuClass::slow, platform::MachineClass::slow, 99, 99},
                        Case{CpuClass::i486, platform::MachineClass::i486, 9'999, 99},
                        Case{CpuClass::P60, platform::MachineClass::P60, 9'999, 999},
                        Case{CpuClass::fast, platform::MachineClass::fast, 9'999, 999}}) {
    const auto costs = platform::CostsOf(c.machine);
    // Costs in nanoseconds for one register: two service calls plus the given number of spin
    // iterations. In the slow class that is 2 * service_call_ns + 99 * spin_iteration_ns.
    const auto per_register = [&](std::int64_t delay) {
      return 2 * costs.service_call_ns + delay * costs.spin_iteration_ns;
    };
    Machine m;
    m.screen.SetTextScreen();
    // The class has to be set before the first clock reading, because the expected times use the
    // costs of that machine.
    m.screen.SetCpuClass(c.cpu);

    std::int64_t before = m.now_ns();
    display::FadeTextColours(m.screen, c.cpu);
    // 945 is 15 registers times 63 steps.
    EXPECT_EQ(m.now_ns() - before, 945 * per_register(c.text_fade_delay)) << display::CpuClassText(c.cpu);

    // The clock is read again so that the text fade is not counted twice. That fade has left
    // registers 1..15 black, yet the step is still charged for all 255 registers: those already at
    // zero cost the same.
    before = m.now_ns();
    Flag fade_done = Flag::no;
    display::FadeStep(m.screen, c.cpu, fade_done);
    EXPECT_EQ(m.now_ns() - before, 255 * per_register(c.fade_step_delay)) << display::CpuClassText(c.cpu);
  }
}

}  // namespace

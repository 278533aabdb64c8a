// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "credits/credits.hpp"
#include "credits/credits_screen.hpp"
#include "platform/clock.hpp"

namespace {

using display::CpuClass;

struct GlowCase {
  std::string_view text;
  std::int64_t steps;  // L * (63 - starting level of the last entry)
  int first_register;  // L + 1
};

// "The credits:" has 12 characters and 660 = 12 * 55, so its last entry starts at level 8. "Bye!
// :)" has 7 and 350 = 7 * 50, a start at 13. The four longer lines take 63 rounds, from level 0.
constexpr GlowCase kGlows[] = {
    {"The credits:", 660, 13},
    {"Orchard of Steam .S3M provided by:", 2142, 35},
    {"Amber Cadence of the Night Forge", 2016, 33},
    {"BWSB Music and Sound Engine", 1701, 28},
    {"was used for the music!", 1449, 24},
    {"Bye! :)", 350, 8},
};

struct PacingCase {
  CpuClass cpu;
  std::int32_t spin_iterations;
};

// The delay has just two lengths: the two lower classes share one and the two upper classes the
// other.
constexpr PacingCase kPacing[] = {
    {CpuClass::slow, 99}, {CpuClass::i486, 99}, {CpuClass::P60, 999}, {CpuClass::fast, 999}};

class Glow : public credits_testing::CreditsScreen {
 protected:
  // The virtual time of one glow step: one register write and the class's spin delay.
  std::int64_t StepTime(std::int32_t spin_iterations) {
    // The step is measured by carrying it out, so the expected time follows whatever the machine
    // charges. This moves the clock and blackens register 200, which lies outside the registers a
    // glow lights.
    const std::int64_t start = now_ns();
    screen.WritePaletteRegister(200, 0, 0, 0);
    screen.SpinDelay(spin_iterations);
    return now_ns() - start;
  }
};

TEST_F(Glow, TakesOneStepPerLevelOfItsLastCharacter) {
  for (const PacingCase& pacing : kPacing)
    for (const GlowCase& glow : kGlows) {
      // Measured before `start` is read, so the trial step is not counted as part of the glow.
      const std::int64_t step = StepTime(pacing.spin_iterations);
      const std::int64_t start = now_ns();
      credits::GlowInText(screen, pacing.cpu, glow.text);
      EXPECT_EQ(now_ns() - start, glow.steps * step)
          << "'" << glow.text << "' as " << display::CpuClassText(pacing.cpu) << ": "
          << static_cast<double>(now_ns() - start) / static_cast<double>(step) << " steps";
    }
}

TEST_F(Glow, LightsRegistersOneTo39AndNeverRegister40) {
  for (const GlowCase& glow : kGlows) {
    // The marker colour shows any write outside registers 1 to 40, which start black as they do in
    // the credits.
    for (auto& colour : pc.vga().dac()) colour = {7, 8, 9};
    for (int index = 1; index <= 40; ++index) pc.vga().dac()[static_cast<std::size_t>(index)] = {};
    credits::GlowInText(screen, CpuClass::P60, glow.text);
    // The range is the same for each text: even the seven characters of "Bye! :)" must light all
    // 39 registers.
    for (int index = 1; index <= 39; ++index) {
      const auto& colour = Register(index);
      EXPECT_GE(colour.r, 57) << "'" << glow.text << "' register " << index;
      EXPECT_LE(colour.r, 63) << "'" << glow.text << "' register " << index;
      EXPECT_EQ(colour.g, colour.r) << "'" << glow.text << "' register " << index;
      EXPECT_EQ(colour.b, colour.r) << "'" << glow.text << "' register " << index;
    }
    EXPECT_EQ(Register(40), (platform::vga::Rgb6{0, 0, 0})) << glow.text;
    EXPECT_EQ(Register(0), (platform::vga::Rgb6{7, 8, 9})) << glow.text;
    for (int index = 41; index < 256; ++index)
      EXPECT_EQ(Register(index), (platform::vga::Rgb6{7, 8, 9}))
          << "'" << glow.text << "' register " << index;
  }
}

TEST_F(Glow, FirstWriteGoesToTheRegisterPastTheText) {
  for (const GlowCase& glow : kGlows) {
    for (auto& colour : pc.vga().dac()) colour = {};
    // Stop the clock just before a retrace, so the retrace falls inside the first step's delay.
    std::int64_t retrace = pc.retraces() + 1;
    while (retrace * platform::kNsPerSecond / platform::kRetraceHz - 150'000 < now_ns()) ++retrace;
    // Retrace n falls at n seconds divided by the retrace rate. The loop above has skipped any
    // whose stopping point is already past, so the advance is never negative.
    pc.Advance(retrace * platform::kNsPerSecond / platform::kRetraceHz - 150'000 - now_ns());
    platform::vga::Dac seen{};
    bool looked = false;
    // Only the first retrace is recorded. It comes while the first step is still in its delay, so
    // the copy holds the effect of a single register write.
    host.EveryRetrace([&](platform::Pc& watched) {
      if (looked) return;
      seen = watched.vga().dac();
      looked = true;
    });
    credits::GlowInText(screen, CpuClass::P60, glow.text);
    // The callback refers to `seen` and `looked`, which end with this round of the loop.
    host.EveryRetrace(nullptr);
    ASSERT_TRUE(looked);
    for (int index = 0; index < 256; ++index) {
      // The first write is level 19 in all three components whatever the text length; for the 12
      // characters of "The credits:" it goes to register 13.
      const platform::vga::Rgb6 expected = index == glow.first_register
                                               ? platform::vga::Rgb6{19, 19, 19}
                                               : platform::vga::Rgb6{0, 0, 0};
      EXPECT_EQ(seen[static_cast<std::size_t>(index)], expected)
          << "'" << glow.text << "' register " << index;
    }
  }
}

}  // namespace

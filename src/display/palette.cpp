// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/palette.hpp"

#include <cstdint>
#include <string_view>

#include "display/data_table.hpp"

namespace display {

namespace {

constexpr std::int16_t kLastRegister = 255;
// DAC components run from 0 to 63, so 63 rounds bring even the brightest to 0.
constexpr int kTextFadeRounds = 63;
constexpr std::int16_t kLastTextRegister = 15;

// One register a level darker: each component down by one, none below 0. Returns what was written.
PaletteColour Darken(Display& screen, std::int16_t index) {
  PaletteColour colour = screen.ReadPaletteRegister(index);
  for (std::int16_t* component : {&colour.r, &colour.g, &colour.b}) {
    *component = static_cast<std::int16_t>(*component - 1);
    // Without this a component at 0 would become -1 and be written as byte 255.
    if (*component < 0) *component = 0;
  }
  screen.WritePaletteRegister(index, colour.r, colour.g, colour.b);
  return colour;
}

std::int32_t TextFadeDelay(CpuClass cpu) { return cpu == CpuClass::slow ? 99 : 9'999; }

// The i486 class takes the short wait here but the long one in TextFadeDelay.
std::int32_t FadeStepDelay(CpuClass cpu) {
  return cpu == CpuClass::P60 || cpu == CpuClass::fast ? 999 : 99;
}

}  // namespace

void FadeTextColours(Display& screen, CpuClass cpu) {
  for (int round = 1; round <= kTextFadeRounds; ++round) {
    for (std::int16_t index = 1; index <= kLastTextRegister; ++index) {
      Darken(screen, index);
      screen.SpinDelay(TextFadeDelay(cpu));
    }
  }
}

void BlackOutPalette(Display& screen) {
  for (std::int16_t index = 1; index <= kLastRegister; ++index) screen.WritePaletteRegister(index, 0, 0, 0);
}

// Takes 768 items from the reader shared through the screen, so the message-line count ahead of
// them must be read first. Register 0 fills entries 1 to 3, register 255 entries 766 to 768.
void ReadDemoPalette(Display& screen, PaletteTable& PaletteText) {
  for (std::size_t k = 0; k <= kLastRegister; ++k) {
    PaletteText[3 * k + 1] = screen.ReadDataItem();
    PaletteText[3 * k + 2] = screen.ReadDataItem();
    PaletteText[3 * k + 3] = screen.ReadDataItem();
  }
}

// The texts become numbers only here and the table is left unchanged, so it can be applied again
// after a fade.
void ApplyDemoPalette(Display& screen, const PaletteTable& PaletteText) {
  for (std::int16_t k = 0; k <= kLastRegister; ++k) {
    const auto entry = static_cast<std::size_t>(3 * k);
    screen.WritePaletteRegister(k, NumberValue(PaletteText[entry + 1]), NumberValue(PaletteText[entry + 2]),
                                NumberValue(PaletteText[entry + 3]));
  }
}

// FadeDone is set to ok here but never back to no, so a caller looping on it must reset it first,
// as RunCredits does.
void FadeStep(Display& screen, CpuClass cpu, Flag& FadeDone) {
  PaletteColour last{};
  for (std::int16_t index = 1; index <= kLastRegister; ++index) {
    last = Darken(screen, index);
    screen.SpinDelay(FadeStepDelay(cpu));
  }
  // Register 255 alone decides, even while lower registers are still lit (the credits meet that).
  if (last == PaletteColour{0, 0, 0}) FadeDone = Flag::ok;
}

}  // namespace display

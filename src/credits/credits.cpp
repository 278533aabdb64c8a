// SPDX-License-Identifier: GPL-2.0-or-later
#include "credits/credits.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "credits/credit_entries.hpp"
#include "display/palette.hpp"

namespace credits {

namespace {

// Character k of every credit line is drawn in colour k, so these registers show them all.
constexpr std::int16_t kCreditColours = 40;

std::int16_t Rounded(float value) {
  return static_cast<std::int16_t>(std::lrint(value));
}

}  // namespace

void RunCredits(display::Display& screen, display::CpuClass cpu, display::Flag& FadeDone) {
  std::string CreditText;
  for (int entry = 1; entry <= kCreditEntries; ++entry) {
    const CreditEntry& credit = kCredits[static_cast<std::size_t>(entry)];
    BlackOutCreditColours(screen);
    CreditText = credit.text;
    PrintInPositionColours(screen, CreditText, credit.row, credit.column);
    GlowInText(screen, cpu, CreditText);
    FadeDone = display::Flag::no;
    screen.Pause(credit.pause_s);
    // Register 255 is already black here, so this dims the lines by one level only.
    do {
      display::FadeStep(screen, cpu, FadeDone);
    } while (FadeDone != display::Flag::ok);
  }
}

void BlackOutCreditColours(display::Display& screen) {
  for (std::int16_t k = 1; k <= kCreditColours; ++k) screen.WritePaletteRegister(k, 0, 0, 0);
}

void PrintInPositionColours(display::Display& screen, std::string_view text, float row,
                            float column) {
  screen.MoveCursor(Rounded(row), Rounded(column));
  for (std::int16_t k = 1; k <= kCreditColours; ++k) {
    screen.SetColour(k);
    // Past the end of the text this prints nothing and only the colour changes.
    const std::string_view character = static_cast<std::size_t>(k) <= text.size()
                                           ? text.substr(static_cast<std::size_t>(k) - 1, 1)
                                           : std::string_view{};
    screen.PrintText(character, display::LineEnd::no);
  }
}

}  // namespace credits

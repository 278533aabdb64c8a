// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The six credit lines with their text-cell positions (held as reals, rounded when the cursor
// moves) and the pause that follows each glow.
#include <array>
#include <cstdint>
#include <string_view>

namespace credits {

struct CreditEntry {
  std::string_view text;
  float row;
  float column;
  std::int16_t pause_s;
};

inline constexpr int kCreditEntries = 6;

// Entries 1..6; entry 0 is never used.
inline constexpr std::array<CreditEntry, kCreditEntries + 1> kCredits = {{
    {},
    {"The credits:", 1.0f, 1.0f, 1},
    {"Orchard of Steam .S3M provided by:", 2.0f, 1.0f, 2},
    {"Amber Cadence of the Night Forge", 3.0f, 1.0f, 2},
    {"BWSB Music and Sound Engine", 4.0f, 1.0f, 2},
    {"was used for the music!", 5.0f, 1.0f, 2},
    {"Bye! :)", 6.0f, 10.0f, 2},
}};

}  // namespace credits

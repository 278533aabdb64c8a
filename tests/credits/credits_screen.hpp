// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The credits' cleared graphics screen on a PC of its own, with every palette register black
// as the quit fade leaves them, and a look at the PC at each retrace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "display/display.hpp"
#include "platform/pc.hpp"
#include "support/test_host.hpp"

namespace credits_testing {

// The credit lines and their places, as the sequence shows them.
struct Line {
  std::string_view text;
  int row, column;
};
constexpr Line kLines[] = {
    {"The credits:", 1, 1},
    {"Orchard of Steam .S3M provided by:", 2, 1},
    {"Amber Cadence of the Night Forge", 3, 1},
    {"BWSB Music and Sound Engine", 4, 1},
    {"was used for the music!", 5, 1},
    {"Bye! :)", 6, 10},
};

class CreditsScreen : public ::testing::Test, protected testing_support::TestPc {
 protected:
  CreditsScreen() : screen(pc) {
    screen.SetGraphicsScreen();
    for (auto& colour : pc.vga().dac()) colour = {};
  }

  const platform::vga::Rgb6& Register(int index) const {
    return pc.vga().dac()[static_cast<std::size_t>(index)];
  }
  std::int64_t now_ns() const { return pc.clock().now_ns(); }

  display::Display screen;
};

}  // namespace credits_testing

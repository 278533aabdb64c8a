// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A fresh 320x200 screen on a PC of its own, for driving the scene's operations directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "display/display.hpp"
#include "platform/pc.hpp"
#include "support/test_host.hpp"

namespace scene_testing {

// No window, no sound, nothing at the retraces.
using QuietHost = testing_support::TestHost;

// The closed form of the backdrop's colour bounce: the step above the ramp's low end of the
// i-th drawn column.
constexpr int RampStep(int i) {
  const int m = i % 30;
  return m <= 15 ? m : 30 - m;
}

class GraphicsScreen : public ::testing::Test, protected testing_support::TestPc {
 protected:
  explicit GraphicsScreen(double time_of_day_s = 0.0)
      : TestPc(testing_support::kBuiltDataFolder, "", time_of_day_s), screen(pc) {
    screen.SetGraphicsScreen();
  }

  int Pixel(int x, int y) const { return pc.vga().pixel(x, y); }
  void SetPixel(int x, int y, int colour) {
    pc.vga().pixel(x, y) = static_cast<std::uint8_t>(colour);
  }

  display::Display screen;
};

}  // namespace scene_testing

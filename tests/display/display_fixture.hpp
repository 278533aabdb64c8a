// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A PC of its own with the display services on it, for driving the display layer directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "display/display.hpp"
#include "platform/key_script.hpp"
#include "platform/pc.hpp"
#include "support/test_host.hpp"

namespace display_testing {

// No window, no sound, nothing at the retraces.
using QuietHost = testing_support::TestHost;

struct Machine : testing_support::TestPc {
  explicit Machine(platform::KeyScript keys = {})
      : TestPc(testing_support::kBuiltDataFolder, std::move(keys)), screen(pc) {}

  int Pixel(int x, int y) const { return pc.vga().pixel(x, y); }
  void SetPixel(int x, int y, int colour) { pc.vga().pixel(x, y) = static_cast<std::uint8_t>(colour); }
  const platform::vga::TextCell& Cell(int row, int column) const {  // 1-based, like the cursor
    return pc.vga().cell(row - 1, column - 1);
  }
  std::int64_t now_ns() const { return pc.clock().now_ns(); }

  display::Display screen;
};

class TextScreen : public ::testing::Test {
 protected:
  TextScreen() { m.screen.SetTextScreen(); }
  Machine m;
};

class GraphicsScreen : public ::testing::Test {
 protected:
  GraphicsScreen() { m.screen.SetGraphicsScreen(); }
  Machine m;
};

}  // namespace display_testing

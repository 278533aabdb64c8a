// SPDX-License-Identifier: GPL-2.0-or-later
// Keys are the demo's only input: any number of them, at any moment, must leave it on its path.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen_text.hpp"
#include "support/whole_run.hpp"

namespace {

using platform::vga::VideoMode;

// "3 0" (Pentium 60, no sound), a key every `gap_s` from `pool` for 20 s, a "q" half a second
// after the storm (a key typed into a full buffer is lost), then another 20 s of storm over the
// fade, the credits and the closing box.
std::string Hammering(const std::vector<std::string>& pool, double gap_s) {
  std::mt19937 random(1997);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::ostringstream script;
  script << "3 0";
  const auto storm = [&] {
    for (double at = 0; at < 20.0; at += gap_s) script << " +" << gap_s << ' ' << pool[pick(random)];
  };
  storm();
  script << " +0.5 q";
  storm();
  return script.str();
}

struct Storm {
  const char* name;
  std::vector<std::string> pool;
  double gap_s;
};

TEST(BadInput, KeyStormsLeaveTheDemoOnItsPath) {
  const std::vector<std::string> plain = {"a", "Z", "1", "0", "9", "Enter", "Space", "Tab",
                                          "Backspace", "Up", "F1", "F12", "Del", "PgDn", "!"};
  const std::vector<Storm> storms = {
      {"a key every 50 ms", plain, 0.05},
      {"a key every 2 ms, the buffer always full", plain, 0.002},
      {"quit keys among them", {"Esc", "q", "Q", "x", "Left"}, 0.01},
  };
  for (const Storm& storm : storms) {
    testing_support::WholeRun run(Hammering(storm.pool, storm.gap_s));
    std::vector<VideoMode> modes;
    std::size_t most_keys = 0;
    run.host.EveryRetrace([&](platform::Pc& pc) {
      if (modes.empty() || modes.back() != pc.vga().mode()) modes.push_back(pc.vga().mode());
      most_keys = std::max(most_keys, static_cast<std::size_t>(pc.keyboard().size()));
    });
    run.host.StopAfter(600);
    EXPECT_EQ(run.Run(), 0) << storm.name;
    EXPECT_EQ(modes, (std::vector<VideoMode>{VideoMode::Text, VideoMode::Graphics, VideoMode::Text}))
        << storm.name;
    EXPECT_LE(most_keys, 15u) << storm.name;
    // The closing box is the last thing on the screen.
    EXPECT_EQ(testing_support::Character(run.pc.vga(), 2, 2), 0xDB) << storm.name;
    EXPECT_EQ(testing_support::Character(run.pc.vga(), 17, 2), 0xDF) << storm.name;
  }
}

}  // namespace

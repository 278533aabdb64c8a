// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>

#include "platform/clock.hpp"
#include "support/screen_text.hpp"
#include "support/whole_run.hpp"

namespace {

using display::Flag;

// The demo set up to its first frame, with the answers `keys`; frames then run one by one.
class Scene {
 public:
  explicit Scene(const std::string& keys)
      : machine_(testing_support::kBuiltDataFolder, keys), kit_(machine_.host, pc_.disk()), screen_(pc_), state_(std::make_unique<flow::DemoState>()) {
    // The limit is in seconds of virtual time. It has to be set before StartUp, which already
    // waits for keys in the setup questions.
    host_.StopAfter(100'000);
    flow::StartUp(screen_, kit_, *state_);
  }
  void Frames(long count) {
    for (long i = 0; i < count; ++i) flow::MainLoopPass(screen_, *state_);
  }
  // Frames until the quit fade is done; returns how many ran.
  int FramesToFadeDone() {
    // Counts the pass that finishes the fade as well. If the fade never ends the result is 1000,
    // which fails the caller's comparison.
    int frames = 0;
    do {
      flow::MainLoopPass(screen_, *state_);
      ++frames;
    } while (state_->FadeDone != Flag::ok && frames < 1000);
    return frames;
  }
  // Puts the key into the buffer at once, without a scripted time, so the next pass can read it.
  void Press(platform::Key key) { pc_.keyboard().Press(key); }
  // True when the 8x8 cell of text row 1 at `column` has a lit pixel.
  bool TopCellLit(int column) const {
    // Columns count from 1: column 1 covers x 0..7 and column 40 covers x 312..319.
    for (int y = 0; y < 8; ++y)
      for (int x = 8 * (column - 1); x < 8 * column; ++x)
        if (pc_.vga().pixel(x, y) != 0) return true;
    return false;
  }
  flow::DemoState& state() { return *state_; }
  platform::Pc& pc() { return pc_; }
  display::Display& screen() { return screen_; }

 private:
  // Members are built in this order. host_ and pc_ refer into machine_, and kit_ and screen_ are
  // built from them, so machine_ must stay first.
  testing_support::TestPc machine_;
  testing_support::TestHost& host_ = machine_.host;
  platform::Pc& pc_ = machine_.pc;
  platform::soundkit::SoundKit kit_;
  display::Display screen_;
  std::unique_ptr<flow::DemoState> state_;
};

// Characters in each message line, with line n at index n - 1. A character takes 250 passes, so
// the pass counts below follow from these numbers and change with the message texts.
constexpr int kLineLengths[21] = {40, 22, 17, 40, 17, 37, 25, 35, 25, 37, 35,
                                  37, 40, 38, 13, 31, 1,  40, 26, 33, 28};

TEST(MainLoop, FirstCharacterIsTypedInPass250) {
  Scene scene("3 0");
  scene.Frames(249);
  EXPECT_FALSE(scene.TopCellLit(1));
  scene.Frames(1);
  EXPECT_TRUE(scene.TopCellLit(1)) << "the H of line 1";
  // The counter runs one ahead: it is already 2 when one character is on the screen.
  EXPECT_EQ(scene.state().typewriter.TypedLength, 2);
}

TEST(MainLoop, CompletedLineIsHeldAndErasedInItsTwoHundredFiftiethFrame) {
  Scene scene("3 0");
  const long complete = 250L * kLineLengths[0];
  scene.Frames(complete - 1);
  EXPECT_EQ(scene.state().typewriter.LineComplete, Flag::no);
  scene.Frames(1);
  EXPECT_EQ(scene.state().typewriter.LineComplete, Flag::ok);
  scene.Frames(248);
  EXPECT_EQ(scene.state().typewriter.CurrentLine, 1);
  EXPECT_TRUE(scene.TopCellLit(1));
  scene.Frames(1);  // frame 250 * n + 249
  EXPECT_EQ(scene.state().typewriter.CurrentLine, 2);
  EXPECT_EQ(scene.state().typewriter.LineComplete, Flag::no);
  for (int column = 1; column <= 40; ++column) EXPECT_FALSE(scene.TopCellLit(column)) << column;
  // The next line's first character comes 250 passes after the erase.
  scene.Frames(249);
  EXPECT_FALSE(scene.TopCellLit(1));
  scene.Frames(1);
  EXPECT_TRUE(scene.TopCellLit(1)) << "the f of line 2";
}

TEST(MainLoop, WrapsToLineOneAfterTheLastLine) {
  // CPU answer 1 has no pacing delay, which keeps the virtual time of this long run down.
  Scene scene("1 0");
  const long per_line_overhead = 249;
  const long all_lines = 250L * std::accumulate(std::begin(kLineLengths), std::end(kLineLengths), 0L) +
                         per_line_overhead * 21;
  scene.Frames(all_lines - 1);
  EXPECT_EQ(scene.state().typewriter.CurrentLine, 21);
  scene.Frames(1);
  EXPECT_EQ(scene.state().typewriter.CurrentLine, 1);
  scene.Frames(250);
  EXPECT_TRUE(scene.TopCellLit(1)) << "line 1 typed again";
}

TEST(MainLoop, QuitFadeTakesSixtyThreePassesWhateverKeysFollow) {
  struct Case {
    platform::Key key;
    const char* name;
  };
  for (const Case& quit : {Case{{'Q', 0}, "Q"}, Case{{'q', 0}, "q"}, Case{platform::kEscKey, "Esc"}}) {
    Scene scene("3 0");
    scene.Frames(10);
    scene.Press(quit.key);
    scene.Press(platform::kEscKey);  // pressed again while fading: changes nothing
    scene.Press({'Q', 0});
    // The pass that reads the quit key also takes the first fade step, so the count equals the 63
    // calls FadeStep needs. A later quit key that restarted the fade would make it longer.
    EXPECT_EQ(scene.FramesToFadeDone(), 63) << quit.name;
    // Register 0 is included although the fade leaves it alone: the demo palette already has it
    // black.
    for (int reg = 0; reg < 256; ++reg) {
      const auto& colour = scene.pc().vga().dac()[reg];
      EXPECT_EQ(colour, (platform::vga::Rgb6{0, 0, 0})) << quit.name << " register " << reg;
    }
  }
}

TEST(MainLoop, OtherKeysAreDropped) {
  Scene scene("3 0");
  for (platform::Key key : {platform::Key{'x', 0}, platform::kEnterKey, platform::Extended(0x10),
                            platform::Extended(platform::scan::kUp), platform::Key{'1', 0}})
    scene.Press(key);
  // A pass polls the keyboard once, so 20 passes are more than enough to take the five keys out of
  // the buffer.
  scene.Frames(20);
  EXPECT_EQ(scene.state().QuitRequested, Flag::no);
  EXPECT_TRUE(scene.pc().keyboard().empty());
}

TEST(MainLoop, FrameTimeFollowsTheCostTable) {
  // A pass that neither lands a drop nor types: four plots, one read and one poll, then the
  // pacing delay of the class.
  struct Case {
    const char* keys;
    platform::MachineClass machine;
    std::int64_t spin_iterations;
  };
  for (const Case& c : {Case{"1 0", platform::MachineClass::slow, 0},
                        Case{"2 0", platform::MachineClass::i486, 999},
                        Case{"3 0", platform::MachineClass::P60, 9'999},
                        Case{"4 0", platform::MachineClass::fast, 19'998}}) {
    Scene scene(c.keys);
    const auto costs = platform::CostsOf(c.machine);
    const std::int64_t before = scene.pc().clock().now_ns();
    scene.Frames(1);
    EXPECT_EQ(scene.pc().clock().now_ns() - before,
              6 * costs.service_call_ns + c.spin_iterations * costs.spin_iteration_ns)
        << c.keys;
  }
}

TEST(WholeDemo, WithoutSoundCallsNoKitOperation) {
  testing_support::WholeRun run("3 0 +4 q");
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.kit.calls().empty());
}

TEST(WholeDemo, ShowsLoadingMessageBehindABlackPalette) {
  testing_support::WholeRun run("3 0 +10 q");
  // Lets the palette be checked just once, at the first retrace that shows the message. Later the
  // demo palette is loaded and the registers are no longer black.
  bool seen = false;
  run.host.EveryRetrace([&](platform::Pc& pc) {
    if (seen || pc.vga().mode() != platform::vga::VideoMode::Graphics) return;
    // The message at text row 15, column 5, in colour 15: the only register lit.
    bool lit = false;
    // Column 5 starts at x = 8 * 4 = 32 and row 15 at y = 8 * 14 = 112. The search covers 25
    // character cells and stops at the first pixel of colour 15.
    for (int x = 32; x < 32 + 8 * 25 && !lit; ++x)
      for (int y = 112; y < 120; ++y) lit = lit || pc.vga().pixel(x, y) == 15;
    // Graphics mode is on before the message is drawn, so a retrace without it is passed over and
    // not counted as a failure.
    if (!lit) return;
    seen = true;
    const auto& dac = pc.vga().dac();
    EXPECT_EQ(dac[15], (platform::vga::Rgb6{63, 63, 63}));
    for (int reg = 1; reg < 256; ++reg) {
      if (reg == 15) continue;
      EXPECT_EQ(dac[reg], (platform::vga::Rgb6{0, 0, 0})) << reg;
    }
  });
  EXPECT_EQ(run.Run(), 0);
  // Without this check the test would pass even if the message never appeared, since the palette
  // checks sit inside the callback.
  EXPECT_TRUE(seen);
}

}  // namespace

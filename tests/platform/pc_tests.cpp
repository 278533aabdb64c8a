// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::Pc;

// These PCs open no files.
const std::filesystem::path kNoFiles = ".";
constexpr std::int64_t kSecond = 1'000'000'000;
// The moment of the nth retrace, counted from 1 and rounded down to a nanosecond. Working from n
// rather than adding up a rounded period keeps the error from growing: the first is at 14,285,714
// ns and the 70th at exactly one second.
constexpr std::int64_t RetraceNs(std::int64_t n) { return n * kSecond / 70; }

// Records when each retrace happens and can act at one.
class FakeHost : public platform::Host {
 public:
  void Retrace(Pc& pc) override {
    // The time is noted before the callback runs, so a retrace whose callback throws is still on
    // record. The callback gets the number of the retrace, starting at 1.
    retrace_ns.push_back(pc.clock().now_ns());
    if (on_retrace) on_retrace(pc, static_cast<int>(retrace_ns.size()));
  }
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat&,
                                                   platform::AudioSource&) override {
    return nullptr;
  }
  std::vector<std::int64_t> retrace_ns;
  std::function<void(Pc&, int)> on_retrace;
};

TEST(Pc, RetracesSeventyTimesAVirtualSecondHoweverTimeIsAdvanced) {
  // One step spans all 70 retraces, while the others need many steps to reach one. 7919 ns does
  // not divide a second, so the last step is cut to end exactly on it.
  for (const std::int64_t step_ns : {kSecond, std::int64_t{1'000'000}, std::int64_t{20'000}, std::int64_t{7919}}) {
    FakeHost host;
    Pc pc(host, kNoFiles);
    for (std::int64_t t = 0; t < kSecond; t += step_ns) pc.Advance(std::min(step_ns, kSecond - t));
    EXPECT_EQ(pc.clock().now_ns(), kSecond);
    ASSERT_EQ(host.retrace_ns.size(), 70u) << "step " << step_ns;
    EXPECT_EQ(pc.retraces(), 70);
    for (std::size_t i = 0; i < host.retrace_ns.size(); ++i)
      ASSERT_EQ(host.retrace_ns[i], RetraceNs(static_cast<std::int64_t>(i) + 1)) << "step " << step_ns;
  }
}

TEST(Pc, NoRetraceBeforeItsMoment) {
  FakeHost host;
  Pc pc(host, kNoFiles);
  // One nanosecond short of the first retrace; the next single nanosecond reaches it.
  pc.Advance(RetraceNs(1) - 1);
  EXPECT_TRUE(host.retrace_ns.empty());
  pc.Advance(1);
  EXPECT_EQ(host.retrace_ns.size(), 1u);
}

TEST(Pc, AHostThatEndsTheProgramDoesNotSeeThatRetraceAgain) {
  FakeHost host;
  host.on_retrace = [](Pc& pc, int n) {
    // The retrace is already counted when the host is called, so throwing from the callback cannot
    // leave it uncounted.
    EXPECT_EQ(pc.retraces(), n);
    if (n == 5) throw platform::ProgramExit{platform::kExitStopAfter};
  };
  Pc pc(host, kNoFiles);
  EXPECT_THROW(pc.Advance(kSecond), platform::ProgramExit);
  // Advancing to the sixth moment must add one record only. Were the fifth retrace delivered
  // again, there would be seven.
  pc.Advance(RetraceNs(6) - pc.clock().now_ns());  // what the unwinding program still spends
  ASSERT_EQ(host.retrace_ns.size(), 6u);
  EXPECT_EQ(host.retrace_ns[5], RetraceNs(6));
}

TEST(Pc, SpinsAndServiceCallsCostTheMachinesPrices) {
  FakeHost host;
  Pc pc(host, kNoFiles);
  // 1000 spins take 200,000 ns, or 200 ns each. On the slow machine three service calls take
  // 240,000 ns, 80,000 each. On the fast one a call takes 10,000 ns and ten spins 1,000. Changing
  // the machine leaves the time already spent as it was.
  pc.Spin(1000);  // P60 until the question is answered
  EXPECT_EQ(pc.clock().now_ns(), 200'000);
  pc.SetMachine(platform::MachineClass::slow);
  pc.ServiceCalls(3);
  EXPECT_EQ(pc.clock().now_ns(), 200'000 + 240'000);
  pc.SetMachine(platform::MachineClass::fast);
  pc.ServiceCalls();
  pc.Spin(10);
  EXPECT_EQ(pc.clock().now_ns(), 200'000 + 240'000 + 10'000 + 1'000);
}

TEST(Pc, TimeOfDayStartsWhereTold) {
  FakeHost host;
  Pc pc(host, kNoFiles, {}, 3600.0);
  // The PC timer ticks about 18.2065 times a second: 3600 s give 65543.3 ticks, rounded down. Half
  // a second more adds 9.1, which makes 65552.4.
  EXPECT_EQ(pc.TimeOfDayTicks(), 65543);
  pc.Advance(kSecond / 2);
  EXPECT_EQ(pc.TimeOfDayTicks(), 65552);
}

TEST(PcWaitTicks, WaitsTheTicksWithoutAKey) {
  FakeHost host;
  Pc pc(host, kNoFiles);
  pc.WaitTicks(18);
  EXPECT_EQ(pc.clock().now_ns(), platform::VirtualClock::AfterTicks(0, 18));
  // 18 ticks last about 0.989 s, in which 69 whole retraces fit, so waiting must run the retraces
  // on its way.
  EXPECT_EQ(host.retrace_ns.size(), static_cast<std::size_t>(pc.clock().now_ns() * 70 / kSecond));
}

TEST(PcWaitTicks, AScriptedKeyEndsItAtThatRetrace) {
  FakeHost host;
  Pc pc(host, kNoFiles, *platform::KeyScript::Parse("+0.5 a"));
  pc.WaitTicks(36);
  // Half a second is exactly the 35th retrace, well before the 36 ticks, nearly 2 s, are over.
  EXPECT_EQ(pc.clock().now_ns(), kSecond / 2);
  // The key that ends the wait stays in the buffer for the program to read.
  EXPECT_EQ(pc.keyboard().Take(), (platform::Key{'a', 0}));
}

TEST(PcWaitTicks, AKeyFromTheHostEndsIt) {
  FakeHost host;
  host.on_retrace = [](Pc& pc, int n) {
    if (n == 10) pc.keyboard().Press(platform::kEscKey);
  };
  Pc pc(host, kNoFiles);
  pc.WaitTicks(36);
  EXPECT_EQ(pc.clock().now_ns(), RetraceNs(10));
}

TEST(PcWaitTicks, AKeyDroppedFromAFullBufferStillEndsIt) {
  FakeHost host;
  Pc pc(host, kNoFiles);
  // These 15 keys are there before the wait begins and must not end it; only a new press does.
  for (int i = 0; i < 15; ++i) pc.keyboard().Press({'x', 0});
  host.on_retrace = [](Pc& p, int n) {
    if (n == 3) p.keyboard().Press({'y', 0});
  };
  pc.WaitTicks(18);
  EXPECT_EQ(pc.clock().now_ns(), RetraceNs(3));
  // The size is 15 before and after the dropped key, so a wait that watched the size would miss
  // it.
  EXPECT_EQ(pc.keyboard().size(), 15);
}

}  // namespace

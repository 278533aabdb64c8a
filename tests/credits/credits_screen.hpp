#pragma once
// The credits' cleared graphics screen on a PC of its own, with every palette register black
// as the quit fade leaves them, and a look at the PC at each retrace.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "display/display.hpp"
#include "platform/host.hpp"
#include "platform/pc.hpp"

namespace credits_testing {

class WatchingHost : public platform::Host {
 public:
  void Retrace(platform::Pc& pc) override {
    if (on_retrace) on_retrace(pc);
  }
  void Finish(const platform::Pc&, int) override {}
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat&,
                                                   platform::AudioSource&) override {
    return nullptr;
  }
  std::function<void(platform::Pc&)> on_retrace;
};

class CreditsScreen : public ::testing::Test {
 protected:
  CreditsScreen() : pc(host), screen(pc) {
    screen.SetGraphicsScreen();
    for (auto& colour : pc.vga().dac()) colour = {};
  }

  const platform::vga::Rgb6& Register(int index) const {
    return pc.vga().dac()[static_cast<std::size_t>(index)];
  }
  std::int64_t now_ns() const { return pc.clock().now_ns(); }

  WatchingHost host;
  platform::Pc pc;
  display::Display screen;
};

}  // namespace credits_testing

// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/test_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/program_exit.hpp"

namespace testing_support {

// Lets a test act from inside a run, through the retrace callback. At keeps the probes sorted by
// virtual time; Retrace takes off and runs those that are due, then the every-retrace probe, then
// checks the stop time. OpenAudio only notes the source and format, and the stream it returns
// clears the source when destroyed, so the host must outlive the stream.
class TestAudioStream : public platform::AudioStream {
 public:
  explicit TestAudioStream(TestHost& host) : host_(host) {}
  ~TestAudioStream() override { host_.audio_source_ = nullptr; }

 private:
  TestHost& host_;
};

void TestHost::At(double at_seconds, std::function<void(platform::Pc&)> probe) {
  probes_.push_back({static_cast<std::int64_t>(at_seconds * 1e9), std::move(probe)});
  // The stable sort keeps probes set for the same time in the order they were added.
  std::stable_sort(probes_.begin(), probes_.end(),
                   [](const Probe& a, const Probe& b) { return a.at_ns < b.at_ns; });
}

void TestHost::Retrace(platform::Pc& pc) {
  const std::int64_t now = pc.clock().now_ns();
  while (!probes_.empty() && probes_.front().at_ns <= now) {
    // The probe leaves the list before it runs, because it may call At, which changes probes_.
    Probe probe = std::move(probes_.front());
    probes_.erase(probes_.begin());
    probe.run(pc);
  }
  if (every_) every_(pc);
  // Checked last, so probes due at the stop time still run; a negative time means no stop.
  if (stop_after_ns_ >= 0 && now >= stop_after_ns_) throw platform::ProgramExit{platform::kExitStopAfter};
}

std::unique_ptr<platform::AudioStream> TestHost::OpenAudio(const platform::AudioFormat& format,
                                                           platform::AudioSource& source) {
  audio_source_ = &source;
  audio_format_ = format;
  return std::make_unique<TestAudioStream>(*this);
}

platform::KeyScript Keys(const std::string& script) {
  platform::Result<platform::KeyScript> keys = platform::KeyScript::Parse(script);
  EXPECT_TRUE(keys) << (keys ? "" : keys.failure().reason);
  return keys ? std::move(*keys) : platform::KeyScript{};
}

}  // namespace testing_support

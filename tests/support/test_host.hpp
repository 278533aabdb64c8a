// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A host for tests: no window, no sound device, no output. Probes run at chosen virtual times,
// so a test can look at the screen, the DAC and the keyboard in the middle of a whole run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/key_script.hpp"
#include "platform/pc.hpp"

namespace testing_support {

class TestHost : public platform::Host {
 public:
  // Runs `probe` at the first retrace at or after `at_seconds` of virtual time.
  void At(double at_seconds, std::function<void(platform::Pc&)> probe);
  // Runs `probe` at every retrace.
  void EveryRetrace(std::function<void(platform::Pc&)> probe) { every_ = std::move(probe); }
  // Ends the run (ProgramExit 3) at the first retrace at or after `at_seconds`.
  void StopAfter(double at_seconds) { stop_after_ns_ = static_cast<std::int64_t>(at_seconds * 1e9); }

  void Retrace(platform::Pc& pc) override;
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat& format,
                                                   platform::AudioSource& source) override;

  bool audio_open() const { return audio_source_ != nullptr; }
  platform::AudioFormat audio_format() const { return audio_format_; }

 private:
  struct Probe {
    std::int64_t at_ns;
    std::function<void(platform::Pc&)> run;
  };
  std::vector<Probe> probes_;
  std::function<void(platform::Pc&)> every_;
  std::int64_t stop_after_ns_ = -1;
  platform::AudioSource* audio_source_ = nullptr;
  platform::AudioFormat audio_format_{};
  friend class TestAudioStream;
};

// A key script from --keys text; fails the test on a bad script.
platform::KeyScript Keys(const std::string& script);

// The folder of the built program: the card driver files and the tune.
inline const std::filesystem::path kBuiltDataFolder = SL_DATA_DIR;

// A fresh PC on a test host, its disk rooted at `data_folder`.
struct TestPc {
  explicit TestPc(const std::filesystem::path& data_folder = kBuiltDataFolder,
                  const std::string& keys = "", double start_time_of_day_s = 0.0)
      : TestPc(data_folder, Keys(keys), start_time_of_day_s) {}
  TestPc(const std::filesystem::path& data_folder, platform::KeyScript keys,
         double start_time_of_day_s = 0.0)
      : pc(host, data_folder, std::move(keys), start_time_of_day_s) {}

  TestHost host;
  platform::Pc pc;
};

// Keeps what the platform reports, for a test to look at.
class RecordingReporter final : public platform::Reporter {
 public:
  void Report(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

}  // namespace testing_support

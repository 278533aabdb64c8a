// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the demo on a fresh PC with scripted keys and lets the guide look at every retrace,
// as a host would: it reads the PC and never changes what the demo does.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.hpp"
#include "platform/pc.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace guide {

// The guide's runs start at noon, so that the drops fall in the same columns every time.
inline constexpr double kNoon_s = 43'200.0;

class RecordingHost final : public platform::Host {
 public:
  void Retrace(platform::Pc& pc) override;
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat& format,
                                                   platform::AudioSource& source) override;

  std::function<void(platform::Pc&)> on_retrace;
  std::optional<double> stop_after_s;  // ends the run at the first retrace at or after it
  std::optional<platform::AudioFormat> mixer_format;  // what the kit opened, if it did
};

struct DemoRun {
  DemoRun(const std::filesystem::path& data_folder, const std::string& keys);
  // The whole demo; returns its exit status (3 when stopped by stop_after_s).
  int Run();

  RecordingHost host;
  platform::Pc pc;
  platform::soundkit::SoundKit kit;
};

double Seconds(const platform::Pc& pc);  // virtual time

}  // namespace guide

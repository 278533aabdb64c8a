// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An audio output for kit tests: records what was opened and lets the test pull the mix.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio.hpp"

namespace sound_fixtures {

class FakeOutput : public platform::AudioOutput {
 public:
  bool device_present = true;
  std::optional<platform::AudioFormat> format;  // of the last stream opened
  platform::AudioSource* source = nullptr;      // while a stream is open

  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat& asked,
                                                   platform::AudioSource& from) override {
    if (!device_present) return nullptr;
    format = asked;
    source = &from;
    return std::make_unique<Stream>(*this);
  }

  // `frames` frames of the open stream's mix, interleaved.
  std::vector<std::int16_t> Pull(std::size_t frames) {
    std::vector<std::int16_t> mix(frames * static_cast<std::size_t>(format ? format->channels : 1), 1);
    if (source) source->Render(mix);
    return mix;
  }

 private:
  struct Stream : platform::AudioStream {
    explicit Stream(FakeOutput& output) : output_(output) {}
    ~Stream() override { output_.source = nullptr; }
    FakeOutput& output_;
  };
};

}  // namespace sound_fixtures

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An audio source for the hosts' tests.
#include <cstdint>
#include <span>

#include "platform/audio.hpp"

namespace testing_support {

// A source whose every sample is the number of its frame, so gaps and repeats show; frames
// skipped count as frames too.
class CountingSource : public platform::AudioSource {
 public:
  explicit CountingSource(int channels) : channels_(channels) {}
  void Render(std::span<std::int16_t> interleaved) override {
    ++calls;
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
      interleaved[i] = static_cast<std::int16_t>(frames + static_cast<std::int64_t>(i) / channels_);
    }
    frames += static_cast<std::int64_t>(interleaved.size()) / channels_;
    samples += static_cast<std::int64_t>(interleaved.size());
  }
  void Skip(std::size_t count) override {
    ++calls;
    frames += static_cast<std::int64_t>(count);
    skipped += static_cast<std::int64_t>(count);
  }
  std::int64_t frames = 0, samples = 0, skipped = 0;
  int calls = 0;

 private:
  int channels_;
};

}  // namespace testing_support

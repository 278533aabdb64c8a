// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The music for the speaker while the run goes slower or faster than real time: stretched
// (SoundTouch) to last as long in wall time as the run does, at its own pitch. Only what is
// heard goes through it; the captures keep the music at its true speed.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio.hpp"

namespace soundtouch {
class SoundTouch;
}

namespace platform::hosts {

class StretchedMusic {
 public:
  // Further than this the stretched music smears into something that no longer sounds like it.
  static constexpr double kSlowest = 0.5;
  static constexpr double kFastest = 2.0;
  static constexpr bool Stretches(double speed) { return speed >= kSlowest && speed <= kFastest; }

  explicit StretchedMusic(const AudioFormat& format);
  ~StretchedMusic();
  StretchedMusic(const StretchedMusic&) = delete;
  StretchedMusic& operator=(const StretchedMusic&) = delete;

  // The speed the run goes at, within kSlowest..kFastest; another one than before starts
  // afresh, as Clear does.
  void SetSpeed(double speed);
  double speed() const { return speed_; }
  // Drops what is still inside, so that nothing from before a pause, a seek or another speed
  // is heard; what comes next fades in.
  void Clear();
  // Takes the next piece of the music and gives what is ready to be heard: about
  // music / speed frames over time, none at first while the stretcher fills.
  std::span<const std::int16_t> Stretch(std::span<const std::int16_t> interleaved);

 private:
  void FadeIn(std::span<std::int16_t> frames);

  AudioFormat format_;
  std::unique_ptr<soundtouch::SoundTouch> touch_;
  double speed_ = 1.0;
  int fade_frames_left_ = 0;
  std::vector<float> input_;
  std::vector<float> output_;
  std::vector<std::int16_t> stretched_;
};

}  // namespace platform::hosts

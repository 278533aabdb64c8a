// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Audio on the virtual clock: at each retrace the source renders exactly the frames due by
// then, so a run's mix is the same on every machine and every run. While nothing takes the
// mix, the frames due go by unheard: the source moves on without mixing them, and what it
// renders once something takes the mix again is what an unbroken run would have rendered.
#include <cstdint>
#include <vector>

#include "platform/audio.hpp"
#include "platform/hosts/run/mix_sink.hpp"

namespace platform::hosts {

class ClockedAudio {
 public:
  // Starts counting at `start_ns` of virtual time; `played` (may be null) gets every frame.
  ClockedAudio(const AudioFormat& format, AudioSource& source, MixSink* played,
               std::int64_t start_ns);

  // Whether anything takes the mix from now on (at first it does).
  void SetHeard(bool heard) { heard_ = heard; }
  bool heard() const { return heard_; }

  // Renders the frames due by `now_ns`: floor(now_ns * rate / 1e9) minus those so far.
  void CatchUp(std::int64_t now_ns);
  // Renders what the source still owes at once, ahead of the clock: the stream is closing.
  void Drain();
  // Frames the source was asked for so far, rendered or gone by unheard.
  std::int64_t frames_rendered() const { return frames_done_ - frames_at_start_; }

  static std::int64_t FramesDue(std::int64_t now_ns, int rate_hz);

 private:
  void RenderFrames(std::int64_t frames);

  AudioFormat format_;
  AudioSource& source_;
  MixSink* played_;
  std::int64_t frames_at_start_;
  std::int64_t frames_done_;
  bool heard_ = true;
  std::vector<std::int16_t> buffer_;
};

}  // namespace platform::hosts

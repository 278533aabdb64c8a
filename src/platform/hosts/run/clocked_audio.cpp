// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/clocked_audio.hpp"

#include <span>

#include "platform/clock.hpp"

namespace platform::hosts {

// Counts frames from virtual time 0, not from start_ns: a stream opened at 2 s at 44100 Hz begins
// with 88200 already done, so none of those is rendered late.
ClockedAudio::ClockedAudio(const AudioFormat& format, AudioSource& source,
                           MixSink* played, std::int64_t start_ns)
    : format_(format),
      source_(source),
      played_(played),
      frames_at_start_(FramesDue(start_ns, format.rate_hz)),
      frames_done_(frames_at_start_) {}

std::int64_t ClockedAudio::FramesDue(std::int64_t now_ns, int rate_hz) {
  // Split so that the product stays in range for days of virtual time.
  const std::int64_t whole_s = now_ns / kNsPerSecond;
  // At 1.5 s and 44100 Hz: 44100 + 22050 = 66150.
  const std::int64_t rest_ns = now_ns % kNsPerSecond;
  return whole_s * rate_hz + rest_ns * rate_hz / kNsPerSecond;
}

// Subtracts from a total taken anew each time, so rounding never adds up over the retraces. After
// Drain has run ahead the difference can be negative, and RenderFrames does nothing.
void ClockedAudio::CatchUp(std::int64_t now_ns) {
  RenderFrames(FramesDue(now_ns, format_.rate_hz) - frames_done_);
}

void ClockedAudio::Drain() { RenderFrames(static_cast<std::int64_t>(source_.OwedFrames())); }

void ClockedAudio::RenderFrames(std::int64_t frames) {
  if (frames <= 0) return;
  if (!heard_) {
    source_.Skip(static_cast<std::size_t>(frames));
    frames_done_ += frames;
    return;
  }
  buffer_.assign(static_cast<std::size_t>(frames * format_.channels), 0);
  source_.Render(buffer_);
  if (played_) played_->Write(buffer_);
  frames_done_ += frames;
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The boundary between the music kit and whatever plays its mix: an audio device in the window
// host, the virtual clock in the headless one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

struct AudioFormat {
  int rate_hz = 44'100;
  int channels = 2;  // 1 or 2, interleaved
};

// Produces the mix. Called from the audio thread (window host) or the demo's thread at each
// retrace (headless host); it must never wait on the demo.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void Render(std::span<std::int16_t> interleaved) = 0;
  // Moves on by `frames` frames that nobody hears, as if they had been rendered and thrown
  // away: what Render gives after them is exactly what it would have given then. A source may
  // put the work off until it renders again, so that Render may take longer.
  virtual void Skip(std::size_t frames) = 0;
  // Frames it still has to give before it falls silent (a stop's fade), 0 when none.
  virtual std::size_t OwedFrames() { return 0; }
};

// An open output. Destroying it stops the calls into the source before it returns.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Plays out what the source still owes; the kit calls it just before closing the stream.
  virtual void Drain() {}
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // nullptr when no audio device can be opened.
  virtual std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) = 0;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The boundary between the music kit and whatever plays its mix: an audio device in the window
// host, the virtual clock in the headless one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct AudioFormat {
  int rate_hz = 44'100;
  int channels = 2;  // 1 or 2, interleaved
};

// A note as trackers write it: "C-4" is octave 4, semitone 0.
struct Note {
  int octave = 0;
  int semitone = 0;  // 0 = C .. 11 = B
  friend bool operator==(const Note&, const Note&) = default;
};

// One channel of the song as the player left it at the end of a mix.
struct ChannelState {
  std::optional<Note> note;  // none before the channel's first note
  int instrument = 0;        // numbered from 1 as in the module; 0 for none yet
  int volume = 0;            // 0..64
  friend bool operator==(const ChannelState&, const ChannelState&) = default;
};

// What a source plays, for people who study a run. Asking never mixes anything.
struct MusicView {
  std::string card;  // the sound card the mix is made for, as its driver names it
  // Each channel of the song as the latest mix left it; empty while no song sounds.
  std::vector<ChannelState> channels;
  // Frames went by unmixed since that mix (nobody heard them): the song has moved on since.
  bool behind = false;
  friend bool operator==(const MusicView&, const MusicView&) = default;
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
  virtual MusicView View() { return {}; }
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

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libxmp's context and player, which may fall behind the song while nobody hears it. Frames
// skipped are not mixed; when mixing resumes the player first catches up, and the frames it
// mixes from then on are exactly those it would have mixed had it never fallen behind.
//
// Catching up plays the skipped ticks at master volume 0: libxmp still moves every voice
// through its sample, loops and envelopes, but mixes nothing, so a tick costs a fraction of a
// mixed one. Only the mixer's volume ramps and the last output value of each voice (kept for
// its anti-click tail) remember a muted tick; a single tick at full volume sets both as an
// unbroken run has them, so the last XMP_MAX_FRAMESIZE frames before the mix resumes, which
// hold at least two whole ticks at any tempo, are played at full volume. This holds for the
// modules the kit loads (GDM and S3M): libxmp gives neither per-voice filters, whose state
// would remember muted ticks, nor background voices, which a muted channel would cut.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/soundkit/card_driver.hpp"
#include "platform/soundkit/libxmp.hpp"

namespace platform::soundkit {

class XmpContext {
 public:
  XmpContext();  // throws std::bad_alloc when libxmp has no memory for it
  xmp_context get() const { return context_.get(); }

 private:
  struct Free {
    void operator()(char* context) const;
  };
  std::unique_ptr<char, Free> context_;
};

class XmpPlayer {
 public:
  xmp_context context() const { return context_.get(); }

  // Starts libxmp's player in the card's format over the first `channels` channels, the rest
  // muted; false when libxmp refuses.
  bool Start(const MixFormat& format, int channels);
  void End();
  bool started() const { return started_; }

  // The song moves on by `frames` that nobody hears.
  void Skip(std::int64_t frames) { skipped_frames_ += frames; }
  // Whether frames were skipped since the player last mixed.
  bool behind() const { return skipped_frames_ > 0; }
  // Plays the skipped frames through `scratch` (whole frames of the card's format), so that
  // the next xmp_play_buffer call gives the frames after them.
  void CatchUp(std::span<std::byte> scratch);

  // Frames played at full volume at the end of a catch-up.
  static constexpr std::int64_t kAudibleTail_frames = XMP_MAX_FRAMESIZE;

 private:
  void Discard(std::int64_t frames, std::span<std::byte> scratch);

  XmpContext context_;
  MixFormat format_{};
  bool started_ = false;
  std::int64_t skipped_frames_ = 0;
};

}  // namespace platform::soundkit

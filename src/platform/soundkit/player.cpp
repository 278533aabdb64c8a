// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/player.hpp"

#include <algorithm>
#include <new>

namespace platform::soundkit {

// Owns the libxmp context and runs its player, which can drop behind the song and catch up later.
// Start ends the previous run, which also clears the count of skipped frames, and keeps the format
// that Discard needs to turn frames into bytes. CatchUp must run before the next real mix; it
// plays the skipped frames into a scratch buffer.
XmpContext::XmpContext() : context_(xmp_create_context()) {
  if (!context_) throw std::bad_alloc();
}

void XmpContext::Free::operator()(char* context) const {
  // libxmp's states are torn down in reverse order: player, then module, then context.
  const int state = xmp_get_player(context, XMP_PLAYER_STATE);
  if (state == XMP_STATE_PLAYING) xmp_end_player(context);
  if (state != XMP_STATE_UNLOADED) xmp_release_module(context);
  xmp_free_context(context);
}

bool XmpPlayer::Start(const MixFormat& format, int channels) {
  End();
  int flags = 0;
  if (format.channels == 1) flags |= XMP_FORMAT_MONO;
  if (format.bits == 8) flags |= XMP_FORMAT_8BIT;
  if (xmp_start_player(context(), format.rate_hz, flags) != 0) return false;
  for (int channel = std::max(channels, 0); channel < XMP_MAX_CHANNELS; ++channel)
    xmp_channel_mute(context(), channel, 1);
  format_ = format;
  started_ = true;
  return true;
}

void XmpPlayer::End() {
  if (started_) xmp_end_player(context());
  started_ = false;
  skipped_frames_ = 0;
}

void XmpPlayer::CatchUp(std::span<std::byte> scratch) {
  if (!started_ || skipped_frames_ <= 0) return;
  // With a debt of the tail plus 1000 frames, 1000 are played muted and the tail at full volume; a
  // debt within the tail is played wholly at full volume.
  const std::int64_t muted = skipped_frames_ - kAudibleTail_frames;
  if (muted > 0) {
    // Every tick started here begins more than the audible tail before the frames to come.
    const int volume = xmp_get_player(context(), XMP_PLAYER_VOLUME);
    xmp_set_player(context(), XMP_PLAYER_VOLUME, 0);
    Discard(muted, scratch);
    xmp_set_player(context(), XMP_PLAYER_VOLUME, volume);
  }
  Discard(std::min(skipped_frames_, kAudibleTail_frames), scratch);
  skipped_frames_ = 0;
}

void XmpPlayer::Discard(std::int64_t frames, std::span<std::byte> scratch) {
  const std::size_t frame_bytes = static_cast<std::size_t>(format_.channels * format_.bits / 8);
  const std::int64_t piece_frames = frame_bytes == 0 ? 0 : static_cast<std::int64_t>(scratch.size() / frame_bytes);
  // A scratch smaller than one frame would make every count 0 and the loop endless. With 4096
  // bytes of 16-bit stereo, 2500 frames go as 1024, 1024 and 452.
  if (piece_frames == 0) return;
  while (frames > 0) {
    const std::int64_t count = std::min(frames, piece_frames);
    // What the mix of these frames would have been is of no use; libxmp moves on all the same.
    (void)xmp_play_buffer(context(), scratch.data(), static_cast<int>(count * static_cast<std::int64_t>(frame_bytes)), 0);
    frames -= count;
  }
}

}  // namespace platform::soundkit

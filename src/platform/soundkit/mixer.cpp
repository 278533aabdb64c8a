// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/mixer.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::soundkit {

XmpContext::XmpContext() : context_(xmp_create_context()) {
  if (!context_) throw std::bad_alloc();
}

void XmpContext::Free::operator()(char* context) const {
  const int state = xmp_get_player(context, XMP_PLAYER_STATE);
  if (state == XMP_STATE_PLAYING) xmp_end_player(context);
  if (state != XMP_STATE_UNLOADED) xmp_release_module(context);
  xmp_free_context(context);
}

void Mixer::SetCard(const MixFormat& format, std::vector<std::byte> buffer) {
  const std::lock_guard lock(mutex_);
  StopLocked();
  ramp_.clear();  // mixed for the card before
  format_ = format;
  buffer_ = std::move(buffer);
}

void Mixer::ClearCard() {
  const std::lock_guard lock(mutex_);
  StopLocked();
  ramp_.clear();
  format_ = {};
  buffer_ = {};
}

std::int32_t Mixer::Start(int channels) {
  const std::lock_guard lock(mutex_);
  StopLocked();
  if (!module_loaded_ || buffer_.empty()) return 0;
  int flags = 0;
  if (format_.channels == 1) flags |= XMP_FORMAT_MONO;
  if (format_.bits == 8) flags |= XMP_FORMAT_8BIT;
  if (xmp_start_player(context_.get(), format_.rate_hz, flags) != 0) return 0;
  for (int channel = std::max(channels, 0); channel < XMP_MAX_CHANNELS; ++channel)
    xmp_channel_mute(context_.get(), channel, 1);
  state_ = State::Mixing;
  return format_.rate_hz;
}

void Mixer::Play() {
  const std::lock_guard lock(mutex_);
  if (state_ == State::Mixing) {
    state_ = State::Playing;
    ramp_.clear();  // the song itself follows on
  }
}

void Mixer::Halt() {
  const std::lock_guard lock(mutex_);
  if (state_ != State::Playing) return;
  RampOutLocked();
  state_ = State::Mixing;
}

void Mixer::Stop() {
  const std::lock_guard lock(mutex_);
  StopLocked();
}

void Mixer::Release() {
  const std::lock_guard lock(mutex_);
  ReleaseLocked();
}

void Mixer::StopLocked() {
  if (state_ == State::Playing) RampOutLocked();
  if (state_ != State::Idle) xmp_end_player(context_.get());
  state_ = State::Idle;
}

void Mixer::RampOutLocked() {
  const std::size_t channels = static_cast<std::size_t>(format_.channels);
  const std::size_t frames = static_cast<std::size_t>(format_.rate_hz) * kStopRamp_ms / 1000;
  ramp_.assign(frames * channels, 0);
  ramp_played_ = 0;
  if (ramp_.empty()) return;
  Mix(ramp_);
  // Straight down to the last frame's zero: a few milliseconds are too short to hear the shape.
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double gain = static_cast<double>(frames - 1 - frame) / static_cast<double>(frames);
    for (std::size_t c = 0; c < channels; ++c) {
      std::int16_t& sample = ramp_[frame * channels + c];
      sample = static_cast<std::int16_t>(sample * gain);
    }
  }
}

void Mixer::ReleaseLocked() {
  StopLocked();
  if (module_loaded_) xmp_release_module(context_.get());
  module_loaded_ = false;
}

void Mixer::Render(std::span<std::int16_t> interleaved) {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
    return;
  }
  if (state_ == State::Playing) {
    Mix(interleaved);
    return;
  }
  const std::size_t owed = std::min(interleaved.size(), ramp_.size() - ramp_played_);
  std::copy_n(ramp_.begin() + static_cast<std::ptrdiff_t>(ramp_played_), owed, interleaved.begin());
  ramp_played_ += owed;
  std::fill(interleaved.begin() + static_cast<std::ptrdiff_t>(owed), interleaved.end(), std::int16_t{0});
}

std::size_t Mixer::OwedFrames() {
  const std::lock_guard lock(mutex_);
  if (format_.channels <= 0) return 0;
  return (ramp_.size() - ramp_played_) / static_cast<std::size_t>(format_.channels);
}

void Mixer::Mix(std::span<std::int16_t> interleaved) {
  const std::size_t sample_bytes = static_cast<std::size_t>(format_.bits / 8);
  const std::size_t frame_samples = static_cast<std::size_t>(format_.channels);
  const std::size_t piece_samples =
      sample_bytes == 0 || frame_samples == 0 ? 0 : buffer_.size() / sample_bytes / frame_samples * frame_samples;
  if (piece_samples == 0) {
    std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
    return;
  }
  while (!interleaved.empty()) {
    const std::size_t count = std::min(interleaved.size(), piece_samples);
    MixPiece(interleaved.first(count));
    interleaved = interleaved.subspan(count);
  }
}

void Mixer::MixPiece(std::span<std::int16_t> out) {
  const std::size_t sample_bytes = static_cast<std::size_t>(format_.bits / 8);
  const int bytes = static_cast<int>(out.size() * sample_bytes);
  // Loop count 0: the tune repeats for as long as it plays.
  if (xmp_play_buffer(context_.get(), buffer_.data(), bytes, 0) != 0) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  if (format_.bits == 8) {
    // Signed 8-bit samples, widened so that only the top byte carries the mix.
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(buffer_[i]) * 256);
  } else {
    std::memcpy(out.data(), buffer_.data(), out.size() * sizeof(std::int16_t));
  }
}

}  // namespace platform::soundkit

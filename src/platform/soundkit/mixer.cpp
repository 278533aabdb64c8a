// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/mixer.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace platform::soundkit {

namespace {

// libxmp counts its keys an octave above the GDM note bytes (its loader adds 12).
constexpr int kKeyOctaveShift = 1;

// libxmp's key number with the octave the GDM note byte's high nibble holds, as our score
// writes it; none for a channel that has had no note.
std::optional<Note> NoteOf(unsigned key) {
  if (key >= XMP_MAX_KEYS) return std::nullopt;
  return Note{static_cast<int>(key / 12) - kKeyOctaveShift, static_cast<int>(key % 12)};
}

}  // namespace

void Mixer::SetCard(std::string card, const MixFormat& format, std::vector<std::byte> buffer) {
  const std::lock_guard lock(mutex_);
  StopLocked();
  LetGoOfFadeLocked();  // meant for the card before
  card_ = std::move(card);
  format_ = format;
  buffer_ = std::move(buffer);
}

void Mixer::ClearCard() {
  const std::lock_guard lock(mutex_);
  StopLocked();
  LetGoOfFadeLocked();
  card_.clear();
  format_ = {};
  buffer_ = {};
}

std::int32_t Mixer::Start(int channels) {
  const std::lock_guard lock(mutex_);
  StopLocked();
  if (!module_loaded_ || buffer_.empty()) return 0;
  if (FadeNeedsPlayerLocked()) MixFadeLocked();  // the player starts over
  if (!player_.Start(format_, channels)) return 0;
  xmp_module_info info{};
  xmp_get_module_info(player_.context(), &info);
  song_channels_ = std::clamp(info.mod ? info.mod->chn : 0, 0, std::max(channels, 0));
  state_ = State::Mixing;
  return format_.rate_hz;
}

void Mixer::Play() {
  const std::lock_guard lock(mutex_);
  if (state_ == State::Mixing) {
    LetGoOfFadeLocked();  // the song itself follows on
    state_ = State::Playing;
    channels_.assign(static_cast<std::size_t>(song_channels_), ChannelState{});  // none has played yet
  }
}

void Mixer::Halt() {
  const std::lock_guard lock(mutex_);
  if (state_ != State::Playing) return;
  BeginFadeLocked();
  state_ = State::Mixing;
  channels_.clear();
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
  if (state_ == State::Playing) BeginFadeLocked();
  state_ = State::Idle;
  channels_.clear();
  if (!FadeNeedsPlayerLocked()) player_.End();
}

void Mixer::ReleaseLocked() {
  StopLocked();
  if (!module_loaded_) return;
  module_loaded_ = false;
  if (FadeNeedsPlayerLocked()) {
    try {
      XmpPlayer fresh;
      fade_.parked.emplace(std::move(player_));  // the module goes with it
      player_ = std::move(fresh);
      return;
    } catch (const std::bad_alloc&) {
      MixFadeLocked();
    }
  }
  player_.End();
  xmp_release_module(player_.context());
}

void Mixer::BeginFadeLocked() {
  LetGoOfFadeLocked();
  fade_.frames = static_cast<std::size_t>(format_.rate_hz) * kStopRamp_ms / 1000;
  fade_.pending = fade_.frames > 0;
}

void Mixer::MixFadeLocked() {
  XmpPlayer& source = fade_.parked ? *fade_.parked : player_;
  source.CatchUp(buffer_);
  const std::size_t channels = static_cast<std::size_t>(format_.channels);
  const std::size_t frames = fade_.frames;
  fade_.samples.assign(frames * channels, 0);
  Mix(source, fade_.samples);
  // Straight down to the last frame's zero: a few milliseconds are too short to hear the shape.
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double gain = static_cast<double>(frames - 1 - frame) / static_cast<double>(frames);
    for (std::size_t c = 0; c < channels; ++c) {
      std::int16_t& sample = fade_.samples[frame * channels + c];
      sample = static_cast<std::int16_t>(sample * gain);
    }
  }
  fade_.pending = false;
  fade_.parked.reset();
  if (state_ == State::Idle && &source == &player_) player_.End();
}

void Mixer::LetGoOfFadeLocked() {
  if (FadeNeedsPlayerLocked()) {
    // As if it had been mixed: a halted song that plays again goes on after it.
    if (state_ == State::Idle) {
      player_.End();
    } else {
      player_.Skip(static_cast<std::int64_t>(fade_.frames));
    }
  }
  fade_ = {};
}

void Mixer::Render(std::span<std::int16_t> interleaved) {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
    return;
  }
  if (state_ == State::Playing) {
    player_.CatchUp(buffer_);
    Mix(player_, interleaved);
    NoteChannelsLocked();
    return;
  }
  const std::size_t channels = static_cast<std::size_t>(std::max(format_.channels, 1));
  const std::size_t owed = std::min(interleaved.size() / channels, fade_.frames - fade_.played);
  if (owed > 0 && fade_.pending) MixFadeLocked();
  std::copy_n(fade_.samples.begin() + static_cast<std::ptrdiff_t>(fade_.played * channels), owed * channels,
              interleaved.begin());
  std::fill(interleaved.begin() + static_cast<std::ptrdiff_t>(owed * channels), interleaved.end(), std::int16_t{0});
  fade_.played += owed;
  if (owed > 0 && fade_.played == fade_.frames) LetGoOfFadeLocked();
}

void Mixer::Skip(std::size_t frames) {
  // As Render: while the kit's operations hold the lock, the song does not move on.
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  if (state_ == State::Playing) {
    player_.Skip(static_cast<std::int64_t>(frames));
    return;
  }
  const std::size_t owed = std::min(frames, fade_.frames - fade_.played);
  fade_.played += owed;
  if (owed > 0 && fade_.played == fade_.frames) LetGoOfFadeLocked();
}

std::size_t Mixer::OwedFrames() {
  const std::lock_guard lock(mutex_);
  return fade_.frames - fade_.played;
}

MusicView Mixer::View() {
  const std::lock_guard lock(mutex_);
  return {card_, channels_, state_ == State::Playing && player_.behind()};
}

void Mixer::NoteChannelsLocked() {
  xmp_frame_info frame{};
  xmp_get_frame_info(player_.context(), &frame);
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const xmp_channel_info& channel = frame.channel_info[i];
    ChannelState& state = channels_[i];
    state.note = NoteOf(channel.note);
    state.instrument = state.note ? channel.instrument + 1 : 0;
    state.volume = state.note ? channel.volume : 0;
  }
}

void Mixer::Mix(XmpPlayer& player, std::span<std::int16_t> interleaved) {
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
    MixPiece(player, interleaved.first(count));
    interleaved = interleaved.subspan(count);
  }
}

void Mixer::MixPiece(XmpPlayer& player, std::span<std::int16_t> out) {
  const std::size_t sample_bytes = static_cast<std::size_t>(format_.bits / 8);
  const int bytes = static_cast<int>(out.size() * sample_bytes);
  // Loop count 0: the tune repeats for as long as it plays.
  if (xmp_play_buffer(player.context(), buffer_.data(), bytes, 0) != 0) {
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

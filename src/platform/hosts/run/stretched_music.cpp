// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/stretched_music.hpp"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace platform::hosts {

namespace {

// Long enough that a start after Clear does not click, short enough not to be heard as a fade.
constexpr int kFadeInMs = 10;
constexpr float kFullScale = 32768.0f;

}  // namespace

// Ends with Clear so that the very first music fades in too.
StretchedMusic::StretchedMusic(const AudioFormat& format)
    : format_(format), touch_(std::make_unique<soundtouch::SoundTouch>()) {
  touch_->setSampleRate(static_cast<unsigned>(format.rate_hz));
  touch_->setChannels(static_cast<unsigned>(format.channels));
  touch_->setTempo(speed_);
  Clear();
}

// Defined here because the unique_ptr must see the complete SoundTouch to delete it; the header
// only declares that class.
StretchedMusic::~StretchedMusic() = default;

void StretchedMusic::SetSpeed(double speed) {
  // Setting the same speed again must not reach Clear, which would drop the music still inside and
  // restart the fade.
  if (speed == speed_) return;
  speed_ = std::clamp(speed, kSlowest, kFastest);
  touch_->setTempo(speed_);
  Clear();
}

void StretchedMusic::Clear() {
  touch_->clear();
  // Counted in frames, not samples: at 44100 Hz this is 441, whatever the number of channels.
  fade_frames_left_ = format_.rate_hz * kFadeInMs / 1000;
}

std::span<const std::int16_t> StretchedMusic::Stretch(std::span<const std::int16_t> interleaved) {
  const auto channels = static_cast<std::size_t>(format_.channels);
  input_.resize(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), input_.begin(),
                 [](std::int16_t sample) { return static_cast<float>(sample) / kFullScale; });
  // SoundTouch counts frames, so 2048 interleaved stereo samples go in as 1024.
  touch_->putSamples(input_.data(), static_cast<unsigned>(interleaved.size() / channels));

  stretched_.clear();
  output_.resize(std::max<std::size_t>(interleaved.size(), 4096 * channels));
  const auto room = static_cast<unsigned>(output_.size() / channels);
  // Drains until nothing is ready, so the size of output_ bounds one round, not the result.
  while (const unsigned frames = touch_->receiveSamples(output_.data(), room)) {
    for (std::size_t i = 0; i < frames * channels; ++i) {
      const float scaled = std::round(output_[i] * kFullScale);
      // The top is 32767, since 32768 does not fit 16 bits.
      stretched_.push_back(static_cast<std::int16_t>(std::clamp(scaled, -kFullScale, kFullScale - 1)));
    }
  }
  FadeIn(stretched_);
  // A view of stretched_, overwritten by the next call.
  return stretched_;
}

void StretchedMusic::FadeIn(std::span<std::int16_t> samples) {
  const auto channels = static_cast<std::size_t>(format_.channels);
  const int fade_frames = format_.rate_hz * kFadeInMs / 1000;
  // The count left carries over between calls, so a fade can span several short pieces, and an
  // empty piece uses up none of it.
  for (std::size_t frame = 0; frame < samples.size() / channels && fade_frames_left_ > 0; ++frame, --fade_frames_left_) {
    // With 441 fade frames the gain runs from 0 at the first to 440/441 at the last.
    const float gain = static_cast<float>(fade_frames - fade_frames_left_) / static_cast<float>(fade_frames);
    for (std::size_t c = 0; c < channels; ++c) {
      std::int16_t& sample = samples[frame * channels + c];
      sample = static_cast<std::int16_t>(static_cast<float>(sample) * gain);
    }
  }
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The mixer: owns the libxmp context and renders the loaded module for the audio output. The
// output calls Render from any thread; the kit's operations lock only long enough to change
// state, and Render never waits for them (it gives silence while they hold the lock).
// When the song stops sounding (Halt, Stop, Release), the output still gets the next few
// milliseconds of the mix fading to silence, so that the stop does not click.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio.hpp"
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

class Mixer final : public AudioSource {
 public:
  // The card's format and its mixing buffer; the mix is rendered in pieces of that size.
  void SetCard(const MixFormat& format, std::vector<std::byte> buffer);
  void ClearCard();  // also stops mixing

  // Runs `load` on the context with the previous module dropped; a result of 0 means a
  // module is loaded.
  template <typename Load>
  std::int16_t LoadModule(Load&& load) {
    const std::lock_guard lock(mutex_);
    ReleaseLocked();
    const std::int16_t result = load(context_.get());
    module_loaded_ = result == 0;
    return result;
  }

  // Starts the player over the first `channels` channels of the module, the rest muted;
  // silence until Play. Returns the mixing rate in Hz, 0 when nothing can be mixed.
  std::int32_t Start(int channels);
  void Play();
  void Halt();
  void Stop();
  void Release();

  void Render(std::span<std::int16_t> interleaved) override;
  std::size_t OwedFrames() override;

  static constexpr int kStopRamp_ms = 8;

 private:
  enum class State { Idle, Mixing, Playing };
  void StopLocked();
  void ReleaseLocked();
  void RampOutLocked();
  void Mix(std::span<std::int16_t> out);
  void MixPiece(std::span<std::int16_t> out);

  std::mutex mutex_;
  XmpContext context_;
  MixFormat format_{};
  std::vector<std::byte> buffer_;
  bool module_loaded_ = false;
  State state_ = State::Idle;
  // The ramp to silence owed to the output since the song stopped, and how much it has had.
  std::vector<std::int16_t> ramp_;
  std::size_t ramp_played_ = 0;
};

}  // namespace platform::soundkit

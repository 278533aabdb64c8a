// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The mixer: renders the loaded module for the audio output. The output calls Render (or
// Skip, for frames nobody hears) from any thread; the kit's operations lock only long enough
// to change state, and Render never waits for them (it gives silence while they hold the lock).
// When the song stops sounding (Halt, Stop, Release), the output still gets the next few
// milliseconds of the mix fading to silence, so that the stop does not click.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/soundkit/card_driver.hpp"
#include "platform/soundkit/libxmp.hpp"
#include "platform/soundkit/player.hpp"

namespace platform::soundkit {

class Mixer final : public AudioSource {
 public:
  // The card (its name, format and mixing buffer); the mix is rendered in pieces of that size.
  void SetCard(std::string card, const MixFormat& format, std::vector<std::byte> buffer);
  void ClearCard();  // also stops mixing

  // Runs `load` on the context with the previous module dropped; a result of 0 means a
  // module is loaded.
  template <typename Load>
  std::int16_t LoadModule(Load&& load) {
    const std::lock_guard lock(mutex_);
    ReleaseLocked();
    const std::int16_t result = load(player_.context());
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
  void Skip(std::size_t frames) override;
  std::size_t OwedFrames() override;
  // The card, and the song's channels as the latest mix left them (read from libxmp then).
  MusicView View() override;

  static constexpr int kStopRamp_ms = 8;

 private:
  enum class State { Idle, Mixing, Playing };
  // The song's last milliseconds after it stopped sounding. They are mixed when the output
  // first hears any of them; until then the player they come from stays as the song left it:
  // player_ (kept started after a Stop for them), or a player of their own once the module
  // was released and player_ moved on.
  struct Fade {
    std::size_t frames = 0;  // owed to the output in all
    std::size_t played = 0;  // given to it, heard or not
    bool pending = false;    // still to be mixed
    std::vector<std::int16_t> samples;
    std::optional<XmpPlayer> parked;
  };
  void StopLocked();
  void ReleaseLocked();
  void BeginFadeLocked();
  void MixFadeLocked();
  void LetGoOfFadeLocked();
  bool FadeNeedsPlayerLocked() const { return fade_.pending && !fade_.parked; }
  void Mix(XmpPlayer& player, std::span<std::int16_t> out);
  void NoteChannelsLocked();
  void MixPiece(XmpPlayer& player, std::span<std::int16_t> out);

  std::mutex mutex_;
  XmpPlayer player_;
  MixFormat format_{};
  std::vector<std::byte> buffer_;
  bool module_loaded_ = false;
  State state_ = State::Idle;
  Fade fade_;
  std::string card_;
  int song_channels_ = 0;  // the channels Start left sounding that the module has
  std::vector<ChannelState> channels_;  // as the latest mix of the song left them
};

}  // namespace platform::soundkit

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One run of the PC, whatever face shows it. At every retrace, in this order: the music due by
// then, the captures, signals and --stop-after; then, for a face somebody watches and when a
// picture is due, the wait for wall time, the face's input (keys for the demo, host keys for
// the run) and the present. At the end: the captures finished, the last screen kept up where
// the face keeps it, the face left, the final screen printed, the status.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/hosts/face.hpp"
#include "platform/hosts/run/captures.hpp"
#include "platform/hosts/run/present_gate.hpp"
#include "platform/hosts/run/run_options.hpp"
#include "platform/hosts/run/signals.hpp"
#include "platform/hosts/run/wall_pacer.hpp"
#include "platform/hosts/screen_image.hpp"

namespace platform::hosts {

// The window's display went away during the run: every capture was finished whole.
inline constexpr int kExitDisplayLost = 5;

// Nothing can type once the key script is done, so a run nobody watches, without --stop-after,
// whose program has waited that long for a key ends with status 4 instead of running for ever.
inline constexpr std::int64_t kHopelessKeyWaitNs = 60 * kNsPerSecond;

class Run final : public Host {
 public:
  // The run with its capture files open, or why one cannot be.
  static Result<std::unique_ptr<Run>> Open(Face& face, const RunOptions& options, Reporter& reporter);
  Run(Face& face, const RunOptions& options, Reporter& reporter);
  ~Run() override;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Retrace(Pc& pc) override;
  // Always a stream: without a speaker the music still goes to the captures.
  std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) override;

  // Ends the run the demo ended with `status`; returns the status the program ends with.
  int Finish(const Pc& pc, int status);

 private:
  class Music;
  using WallClock = std::chrono::steady_clock;

  void TakeInput(Pc& pc);
  void Act(HostAction action, const vga::Vga& vga);
  void Present(const vga::Vga& vga);
  void Say(const std::string& line);
  void ExpireMessage();
  void KeepFinalScreen(const vga::Vga& vga);
  void EndHopelessWait(const Pc& pc);
  void PrintFinalScreen(const vga::Vga& vga);
  [[noreturn]] void LoseFace(const std::string& reason);

  Face& face_;
  Reporter& reporter_;
  Captures captures_;
  std::optional<std::int64_t> stop_after_ns_;
  SignalWatch signals_;
  WallPacer pacer_;
  PresentGate gate_;
  ScreenImage image_;
  std::optional<vga::Vga> shown_;  // the screen last presented, for a face without the image
  std::optional<std::string> standard_output_;  // the output written there, if one is
  bool redraw_ = true;     // the next present is whole
  bool ended_by_user_ = false;  // the close button or Ctrl+C: nothing is kept up
  std::optional<std::string> lost_;  // why the face went away
  std::optional<WallClock::time_point> message_until_;
  std::int64_t last_retrace_ns_ = 0;
  Music* music_ = nullptr;  // the open stream, which clears this when it closes
};

}  // namespace platform::hosts

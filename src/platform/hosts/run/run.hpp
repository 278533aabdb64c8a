// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One run of the PC, whatever face shows it. At every retrace, in this order: the music due by
// then, the captures, signals and --stop-after; then, for a face somebody watches and when a
// picture is due, the wait for wall time, the face's input (keys for the demo, host keys for
// the run) and the present. At the end: the captures finished, the last screen kept up where
// the face keeps it, the face left, the final screen printed, the status.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/hosts/face.hpp"
#include "platform/hosts/run/captures.hpp"
#include "platform/hosts/run/key_log.hpp"
#include "platform/hosts/run/present_gate.hpp"
#include "platform/hosts/run/run_options.hpp"
#include "platform/hosts/run/signals.hpp"
#include "platform/hosts/run/stretched_music.hpp"
#include "platform/hosts/run/wall_pacer.hpp"
#include "platform/hosts/screen_image.hpp"

namespace platform::hosts {

// The window's display went away during the run: every capture was finished whole.
inline constexpr int kExitDisplayLost = 5;

// Thrown from a retrace to seek back: the program starts the demo again on a fresh PC with the
// run's keys, and the run replays it unseen up to `to_ns`.
struct Rewind {
  std::int64_t to_ns = 0;
};

// Nothing can type once the key script is done, so a run nobody watches, without --stop-after,
// whose program has waited that long for a key ends with status 4 instead of running for ever.
inline constexpr std::int64_t kHopelessKeyWaitNs = 60 * kNsPerSecond;

// The speeds a run can go at, slowest first; 0 is as fast as it goes.
inline constexpr std::array<double, 8> kSpeeds = {0.125, 0.25, 0.5, 1, 2, 4, 8, 0};
inline constexpr int kNormalSpeedStep = 3;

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

  // The keys for the PC the demo runs on: the script's, and after a seek back the ones typed.
  KeyScript Keys() const { return key_log_.Replay(); }
  // The demo starts again on a fresh PC after a Rewind: the captures start again too, and the
  // run goes unseen to where the seek lands.
  void Replay(std::int64_t to_ns);

 private:
  class Music;
  using WallClock = std::chrono::steady_clock;

  void TakeInput(Pc& pc);
  void Act(HostAction action, Pc& pc);
  // Ctrl+F5, Ctrl+F7, Alt+Enter.
  void HostKey(HostAction action, const vga::Vga& vga);
  // The study controls (study.cpp).
  void Study(HostAction action, Pc& pc);
  void Hold(Pc& pc);
  void SeekTo(std::int64_t to_ns, std::int64_t now_ns);
  void SeekToRetrace(std::int64_t retrace, const Pc& pc);
  void ChangeSpeed(int step);
  void NotePart(const Pc& pc);
  void SeekPart(int direction, Pc& pc);
  std::string StateText() const;
  bool Due(std::int64_t now_ns);
  void Present(const Pc& pc);
  // Shows the inspector on the face, brought up to this retrace unless --inspect keeps it so.
  void Inspect(const Pc& pc);
  // What the PC and the run are doing now, with the DAC entries changed since the last time.
  void UpdateInspection(const Pc& pc);
  // The music's card and channels, when a song's stream is open.
  std::optional<MusicView> MusicNow() const;
  void Say(const std::string& line);
  void ExpireMessage();
  void KeepFinalScreen(const Pc& pc);
  // Whether the face plays the music now: at a speed it can be stretched to, not muted.
  bool Heard() const {
    return StretchedMusic::Stretches(kSpeeds[speed_step_]) && !paused_ && !seek_to_ns_ && !seek_past_part_ && !muted_;
  }
  // What the stretcher still holds is of a moment that is gone (a pause, a seek, another speed).
  void ClearStretchedMusic();
  void EndHopelessWait(const Pc& pc);
  void PrintFinalScreen(const vga::Vga& vga);
  [[noreturn]] void LoseFace(const std::string& reason);

  Face& face_;
  Reporter& reporter_;
  RunOptions options_;
  std::optional<Captures> captures_;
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
  KeyLog key_log_;
  // Study: the speed as a step of kSpeeds, a pause, a step while paused, a seek going on
  // unseen, the volume of what the face plays.
  int speed_step_;
  bool paused_ = false;
  bool stepping_ = false;
  std::optional<std::int64_t> seek_to_ns_;
  // A seek to the next part: unseen while this part goes on.
  std::optional<std::string> seek_past_part_;
  std::vector<PartMark> parts_;  // in the order the run came to them
  int volume_percent_ = 100;
  bool muted_ = false;
  bool inspecting_ = false;
  Inspection inspection_;
  std::optional<AudioFormat> music_format_;
  bool music_has_speaker_ = false;  // the face plays the music, besides the captures
  std::optional<WallClock::time_point> last_present_wall_;
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What shows a run to its user: a window, a terminal, a page, or nothing. The run does
// everything a run does whatever shows it (captures, limits, signals, host keys, pacing, the
// end); a face only presents the screen, reads its user, plays the music it is handed and shows
// a short message.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"
#include "platform/failure.hpp"
#include "platform/keyboard.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts {

class ScreenImage;

// A face's own keys, which never reach the demo.
enum class HostAction {
  Screenshot,  // Ctrl+F5
  Record,      // Ctrl+F7: start or stop a recording
  Fullscreen,  // Alt+Enter
  Interrupt,   // Ctrl+C where it is a key, not a signal
  Close,       // the window's close button
  // The study controls: Ctrl+ chords in the window and the page, Ctrl+A then the key in a
  // terminal.
  Pause,        // Ctrl+Space, Pause: pause or resume
  StepForward,  // Ctrl+. : one retrace on, paused
  StepBack,     // Ctrl+, : one retrace back, paused
  Slower,       // Ctrl+[ : half the speed
  Faster,       // Ctrl+] : twice the speed, then as fast as it goes
  NormalSpeed,  // Ctrl+Backspace
  Back10,       // Ctrl+Left
  Forward10,    // Ctrl+Right
  Back60,       // Ctrl+Down
  Forward60,    // Ctrl+Up
  ToStart,      // Ctrl+Home
  PreviousPart,  // Ctrl+PgUp: the start of this part of the demo, or of the one before
  NextPart,      // Ctrl+PgDn: the start of the next part, typing the key it needs
  Help,         // Ctrl+H: the controls, on the face
  VolumeDown,   // Ctrl+-
  VolumeUp,     // Ctrl+=
  Mute,         // Ctrl+M
  Inspector,    // Ctrl+O: what the PC and the run are doing, over the picture
};

// What the inspector shows: lines about the run and the PC, and the DAC's 256 colours with the
// entries the last retrace changed.
struct Inspection {
  std::vector<std::string> lines;
  vga::Dac dac{};
  std::array<bool, 256> changed{};
};

struct FaceInput {
  std::vector<Key> keys;  // for the demo, in the order typed
  std::vector<HostAction> actions;
  // A seek to the retrace of this number (the first is 1), as a face's timeline asks it.
  std::optional<std::int64_t> seek_to_retrace;
  bool pressed = false;  // a key went down, for the demo or not (a modifier alone is none)
  std::optional<std::string> gone;  // the face can show no more, and why
};

// Where a face plays the music. The run renders the mix on the virtual clock and hands every
// piece to the captures and here, so what is heard and what is captured are the same samples.
class Speaker {
 public:
  virtual ~Speaker() = default;
  // False once the device has gone away: the face plays nothing more.
  virtual bool Play(std::span<const std::int16_t> interleaved) = 0;
  // Lets what was handed over be heard before the music closes, waiting briefly at most.
  virtual void Drain() {}
};

// A part of the demo as the run came to it: its name ("the scene") and its first moment.
struct PartMark {
  std::string name;
  std::int64_t from_ns = 0;
};

// The screen at a present: the adapter, and its picture as 32-bit pixels with what changed
// since the face's last present (brought up to date only for a face that asks for it).
struct Screen {
  const vga::Vga& vga;
  const ScreenImage* image = nullptr;
  bool changed = true;  // anything on the adapter differs from the last present
  std::int64_t now_ns = 0;  // virtual time
  // Where the run stands, for a face that shows a timeline: the retrace shown (the first is
  // 1), the parts it came to so far, whether it is paused, its speed (0: as fast as it goes).
  std::int64_t retrace = 0;
  std::span<const PartMark> parts{};
  bool paused = false;
  double speed = 1;
};

class Face {
 public:
  virtual ~Face() = default;

  // Whether somebody watches: a face nobody watches is never presented, paced or polled, and
  // the run goes as fast as it can.
  virtual bool watched() const { return true; }
  // Whether the run should keep the screen's 32-bit picture and its changes for this face.
  virtual bool wants_image() const { return false; }
  // The shortest time between two presents worth making.
  virtual std::int64_t present_interval_ns() const = 0;

  // Shows the screen; `whole` when nothing of the last picture may be kept.
  virtual void Present(const Screen& screen, bool whole) = 0;
  // What the user did since the last poll.
  virtual FaceInput Poll() = 0;
  // Sleeps `ns` of wall time: the run is ahead of the wall clock.
  virtual void Wait(std::int64_t ns) = 0;
  // Waits up to `ns` of wall time, returning early when input comes.
  virtual void WaitForInput(std::int64_t ns) { Wait(ns); }
  // A line for the user to see for a couple of seconds (the file a key saved, or why not),
  // drawn where they look and never into a capture. "" takes it away.
  virtual void ShowMessage(std::string_view text) = 0;
  // The inspector to draw over the picture at the next presents, or none.
  virtual void ShowInspection(const Inspection* inspection) { static_cast<void>(inspection); }
  // The run is recording, or has stopped.
  virtual void ShowRecording(bool recording) { static_cast<void>(recording); }
  virtual void ToggleFullscreen() {}
  // A file a host key saved: the page offers it for download.
  virtual void Saved(const std::string& file) { static_cast<void>(file); }

  // The face's speaker at `format`; nullptr when the face plays nothing (nobody listens), a
  // failure when it should and cannot.
  virtual Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) {
    static_cast<void>(format);
    return std::unique_ptr<Speaker>();
  }

  // Whether the demo's last screen stays up, once it has ended, until the user dismisses it.
  virtual bool keeps_final_screen() const { return false; }
  // At every retrace of a face nobody watches: the page lets its own messages through.
  virtual void Breathe() {}
  // Gives the user's terminal or page back, before the final screen is printed.
  virtual void Leave(const vga::Vga& vga) { static_cast<void>(vga); }
};

}  // namespace platform::hosts

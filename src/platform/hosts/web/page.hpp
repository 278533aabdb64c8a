// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page around the program: what the host asks of its JavaScript (web/silver-lagoon-worker.js,
// the worker the program runs in) and the keys the page queued there between two retraces.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hosts/face.hpp"
#include "platform/hosts/web/changed_areas.hpp"
#include "platform/keyboard.hpp"
#include "platform/vga/sharp_scaler.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts::web {

// Whether the page's tab is shown: a hidden one is drawn nothing.
bool PageVisible();

// Wall time of the page in milliseconds (performance.now).
double WallMs();
// Suspends the program until the canvas's next animation frame.
void WaitForAnimationFrame();
// Sleeps until the page queues an input or `ms` have passed, with no animation frames: a paused
// run wakes for nothing else.
void WaitForInput(double ms);
// Lets the worker handle the page's messages, then carries on at once.
void YieldToPage();
// The size the page wants pictures at, in device pixels: its whole 4:3 box while the browser
// composites on the CPU, where enlarging a frame in the compositor costs more than scaling
// here only the rows that changed; none when a GPU enlarges frames for next to nothing.
std::optional<vga::Extent> WantedPicture();
// The frame itself, RGBA bytes: the page enlarges it, 4:3 and sharp, and keeps it to enlarge
// again when its box changes after the program's end.
void PresentFrame(std::span<const std::uint8_t> rgba, vga::Extent frame);
// A picture of the wanted size, one RGBA word a pixel (red in the low byte), shown as it is:
// the page copies `changed` of it to the canvas, a part that differs from what the canvas
// shows (a frame's changes may come as a few areas). `frame` is the size of the frame it shows.
void PresentPicture(std::span<const std::uint32_t> rgba, vga::Extent size, vga::Extent frame,
                    Area changed);
// A line for the page's status line, below the canvas; "" gives the status line back.
void ShowNote(const std::string& text);
// Offers a file of the in-memory file system for download under its own name.
void OfferDownload(const std::string& file);

// Audio through the page's AudioWorklet at the mix's own rate.
void OpenPageAudio(int rate_hz, int channels);
// Whether the worklet has begun to play: the page starts the sound at the first key.
bool AudioPlaying();
// A piece of the mix as Web Audio plays it: each channel's samples in turn, from -1 to 1, and
// the loudest of them.
void QueueAudio(std::span<const float> planes, float peak);
void ClosePageAudio();

// The text screen as text for the page's live region, which a screen reader reads out: its
// lines, blanks trimmed, sent whenever they change; in graphics mode, no lines.
class TextMirror {
 public:
  void Update(const vga::Vga& vga);

 private:
  std::optional<std::string> sent_;
};

// Where the run stands, for the page's timeline: sent at a present when it changed, the parts
// only when they did. The timeline is as long as the furthest the run has gone.
class TimelineExport {
 public:
  void Update(const Screen& screen);

 private:
  std::int64_t retrace_ = -1;
  std::int64_t furthest_ = 0;
  bool paused_ = false;
  double speed_ = 1;
  std::string parts_;
};

// What the page's key handlers queued in the worker since the host last looked.
struct PageInput {
  std::vector<Key> keys;
  std::vector<HostAction> actions;  // Ctrl+F5 and the study controls
  std::optional<std::int64_t> seek_to_retrace;  // the timeline's latest
};
PageInput TakePageInput();

}  // namespace platform::hosts::web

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
#include "platform/keyboard.hpp"
#include "platform/vga/sharp_scaler.hpp"
#include "platform/vga/vga.hpp"

namespace platform::hosts::web {

// Wall time of the page in milliseconds (performance.now).
double WallMs();
// Suspends the program until the canvas's next animation frame.
void WaitForAnimationFrame();
// Lets the worker handle the page's messages, then carries on at once.
void YieldToPage();
// The size the page wants pictures at, in device pixels: its whole 4:3 box while the browser
// composites on the CPU, where enlarging a frame in the compositor costs more than scaling
// here only the rows that changed; none when a GPU enlarges frames for next to nothing.
std::optional<vga::Extent> WantedPicture();
// The frame itself, RGBA bytes: the page enlarges it, 4:3 and sharp, and keeps it to enlarge
// again when its box changes after the program's end.
void PresentFrame(std::span<const std::uint8_t> rgba, vga::Extent frame);
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// A picture of the wanted size, one RGBA word a pixel (red in the low byte), shown as it is:
// the page copies `changed` of it to the canvas, a part that differs from what the canvas
// shows (a picture may come as several parts). `frame` is the size of the frame it shows.
void PresentPicture(std::span<const std::uint32_t> rgba, vga::Extent size, vga::Extent frame,
                    Area changed);
// A line for the page's status line, below the canvas; "" gives the status line back.
void ShowNote(const std::string& text);
// Offers a file of the in-memory file system for download under its own name.
void OfferDownload(const std::string& file);

// Audio through the page's AudioWorklet at the mix's own rate.
void OpenPageAudio(int rate_hz, int channels);
// How many frames the worklet should be given now to keep its lead.
int AudioFramesWanted();
void QueueAudio(std::span<const std::int16_t> interleaved);
void ClosePageAudio();

// The text screen as text for the page's live region, which a screen reader reads out: its
// lines, blanks trimmed, sent whenever they change; in graphics mode, no lines.
class TextMirror {
 public:
  void Update(const vga::Vga& vga);

 private:
  std::optional<std::string> sent_;
};

// What the page's key handlers queued in the worker since the host last looked.
struct PageInput {
  std::vector<Key> keys;
  std::vector<HostAction> actions;  // Ctrl+F5 and the study controls
};
PageInput TakePageInput();

}  // namespace platform::hosts::web

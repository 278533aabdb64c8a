// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page around the program: what the host asks of its JavaScript (web/silver-lagoon.js)
// and what the page's handlers leave for the host between two retraces.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/keyboard.hpp"

namespace platform::hosts::web {

// Wall time of the page in milliseconds (performance.now).
double WallMs();
// Suspends the program until the page's next animation frame.
void WaitForAnimationFrame();
// Lets the page handle its events, then carries on at once.
void YieldToPage();
// Draws an RGBA picture of width x height to the canvas, 4:3 and sharp.
void Present(std::span<const std::uint8_t> rgba, int width, int height);
// Offers a file of the in-memory file system for download under its own name.
void OfferDownload(const std::string& file);

// Audio through the page's AudioWorklet at the mix's own rate.
void OpenPageAudio(int rate_hz, int channels);
// How many frames the worklet should be given now to keep its lead.
int AudioFramesWanted();
void QueueAudio(std::span<const std::int16_t> interleaved);
void ClosePageAudio();

// What the page's key handlers left since the host last looked. The page calls into the
// program through plain C functions, so this queue is the one piece of state they share.
struct PageInput {
  std::vector<Key> keys;
  int screenshots_asked = 0;  // Ctrl+F5 presses
};
PageInput TakePageInput();

}  // namespace platform::hosts::web

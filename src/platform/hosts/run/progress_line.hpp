// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The line on standard error while a video is written, as ffmpeg shows one: virtual time
// captured (and its share of --stop-after), speed against real time, the file's size so far.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::hosts {

struct Progress {
  std::int64_t virtual_ns = 0;  // captured so far
  std::int64_t wall_ns = 0;     // real time spent on it
  std::int64_t bytes = 0;       // the file's size so far
};

// "captured 12.5 s of 60 s (21%), 9.8x real time, 3.1 MB"
std::string ProgressText(const Progress& progress, std::optional<std::int64_t> stop_after_ns);

class ProgressLine {
 public:
  // Shown only when standard error is a terminal (or `shown` says so).
  explicit ProgressLine(std::optional<std::int64_t> stop_after_ns, std::optional<bool> shown = std::nullopt);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line when the last one is a quarter of a second old.
  void Update(std::int64_t virtual_ns, std::int64_t bytes);
  // Removes it, as before any other line is printed and at the end.
  void Clear();

 private:
  std::optional<std::int64_t> stop_after_ns_;
  bool shown_;
  bool on_screen_ = false;
  std::int64_t started_ns_;
  std::optional<std::int64_t> last_drawn_ns_;
};

}  // namespace platform::hosts

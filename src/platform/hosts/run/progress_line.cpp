// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/progress_line.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/clock.hpp"

namespace platform::hosts {

namespace {

// Builds a status line from virtual time, wall time and file size, and redraws it in place on
// standard error. Update sets on_screen_ once it has drawn, and Clear, which the destructor calls
// too, erases only when that flag is set. Wall time counts from construction, so the speed shown
// is an average since then.
constexpr std::int64_t kRedrawNs = 250'000'000;

std::int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

double Seconds(std::int64_t ns) { return static_cast<double>(ns) / static_cast<double>(kNsPerSecond); }

}  // namespace

std::string ProgressText(const Progress& progress, std::optional<std::int64_t> stop_after_ns) {
  std::string text = "captured " + Format("%.1f", Seconds(progress.virtual_ns)) + " s";
  // The check also keeps the division below from a zero length. 12.5 s of 60 s is 20.83, shown as
  // 21%.
  if (stop_after_ns && *stop_after_ns > 0) {
    text += " of " + Format("%g", Seconds(*stop_after_ns)) + " s (" +
            Format("%.0f", 100.0 * static_cast<double>(progress.virtual_ns) / static_cast<double>(*stop_after_ns)) +
            "%)";
  }
  if (progress.wall_ns > 0) {
    text += ", " + Format("%.1f", static_cast<double>(progress.virtual_ns) / static_cast<double>(progress.wall_ns)) +
            "x real time";
  }
  text += ", " + Format("%.1f", static_cast<double>(progress.bytes) / 1e6) + " MB";
  return text;
}

ProgressLine::ProgressLine(std::optional<std::int64_t> stop_after_ns, std::optional<bool> shown)
    : stop_after_ns_(stop_after_ns), shown_(shown.value_or(isatty(STDERR_FILENO) == 1)), started_ns_(WallNs()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Update(std::int64_t virtual_ns, std::int64_t bytes) {
  if (!shown_) return;
  const std::int64_t now_ns = WallNs();
  // The first call finds no earlier drawing and draws at once.
  if (last_drawn_ns_ && now_ns - *last_drawn_ns_ < kRedrawNs) return;
  last_drawn_ns_ = now_ns;
  const std::string text = ProgressText({virtual_ns, now_ns - started_ns_, bytes}, stop_after_ns_);
  // The erase after the text removes what a longer line before it left behind; without a newline
  // the next "\r" lands on the same row.
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
  on_screen_ = true;
}

void ProgressLine::Clear() {
  // last_drawn_ns_ stays, so a cleared line returns only when its quarter second is over.
  if (!on_screen_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  on_screen_ = false;
}

}  // namespace platform::hosts

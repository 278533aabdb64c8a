// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command line asks of a host: captures, a safety net and window settings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::hosts {

enum class ShotFormat { Png, Text };

struct ScheduledShot {
  std::optional<std::int64_t> at_ns;  // nullopt = when the program ends
  std::string file;
  ShotFormat format = ShotFormat::Png;
};

struct HostOptions {
  std::vector<ScheduledShot> screenshots;
  std::string video_file;  // empty = none
  std::string wav_file;    // empty = none
  std::optional<std::int64_t> stop_after_ns;
  bool fullscreen = false;
  int scale = 0;  // 0 = the largest multiple of 640x480 fitting the desktop, up to 2
  std::string screenshot_stem;  // a screenshot key saves STEM-0001.png, STEM-0002.png, ...
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command line asks of a run, whatever face shows it: captures and a safety net.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/video_format.hpp"

namespace platform::hosts {

enum class ShotFormat { Png, Text };

struct ScheduledShot {
  std::optional<std::int64_t> at_ns;  // nullopt = when the program ends
  std::string file;
  ShotFormat format = ShotFormat::Png;
};

struct RunOptions {
  std::vector<ScheduledShot> screenshots;
  std::string video_file;  // empty = none
  // The video's format where its name tells none (standard output, a pipe); else from its ending.
  std::optional<capture::VideoFormat> video_format;
  int video_scale = 1;     // the video is N times 640x480
  std::string wav_file;    // empty = none
  std::optional<std::int64_t> stop_after_ns;
  std::string screenshot_stem;  // the host keys save STEM-0001.png, STEM-0002.mkv, ...
  capture::VideoFormat recording_format = capture::VideoFormat::Mkv;  // the recording key's
};

}  // namespace platform::hosts

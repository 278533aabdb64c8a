// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command line asks of a run, whatever face shows it: captures and a safety net.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/video_format.hpp"
#include "platform/key_script.hpp"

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
  // The first moments run unseen: nothing is presented or captured before the first retrace
  // after this.
  std::optional<std::int64_t> start_at_ns;
  // The keys of the script; with the keys typed during the run, what a replay types again and
  // what --save-keys writes.
  KeyScript keys;
  std::string save_keys_file;  // empty = none
  // The inspector drawn into the screenshots and video frames (not the text dumps), as the
  // face draws it over its picture.
  bool inspect = false;
  double time_of_day_s = 0;    // the run's start, for the saved keys' header
  std::string program_version;  // for the saved keys' header
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every host does at each retrace and at the end: screenshots at virtual times, the video
// and the WAV file.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/capture/wav_writer.hpp"
#include "platform/capture/y4m_writer.hpp"
#include "platform/failure.hpp"
#include "platform/hosts/host_options.hpp"
#include "platform/pc.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts {

// The screen as FILE: an indexed PNG in graphics mode, an RGB PNG in text mode, or the text
// dump (the one line "graphics" in graphics mode).
Result<void> SaveScreenshot(const std::string& file, ShotFormat format, const vga::Vga& vga);

// Every output asked for is written whole or failed through the reporter with its file and
// reason; a failure during the run ends it (ProgramExit 1) with the other files dropped.
class Captures {
 public:
  Captures(const HostOptions& options, Reporter& reporter);

  // Opens the video file.
  Result<void> Open();

  // Takes the shots due and the video frame.
  void Retrace(const Pc& pc);
  // The shots taken at the end, the shots the run never reached, and the files put in place;
  // after a run that ended with a platform failure the streamed files are dropped instead.
  void Finish(const Pc& pc, int status);

  // Where the mix goes: the WAV file, opened in the first format asked for; nullptr when no
  // file was asked for, it cannot be opened, or a later stream has another format.
  capture::WavWriter* WavFor(const AudioFormat& format);

 private:
  bool Take(const ScheduledShot& shot, const vga::Vga& vga);
  [[noreturn]] void FailRun(const std::string& line);
  void WriteSilence(std::int64_t run_ns);

  Reporter& reporter_;
  std::vector<ScheduledShot> end_shots_;
  std::vector<ScheduledShot> timed_shots_;  // in time order; those before next_shot_ are taken
  std::size_t next_shot_ = 0;
  capture::Y4mWriter video_;
  vga::RgbFrame frame_;
  std::string video_file_;
  capture::WavWriter wav_;
  std::string wav_file_;
  std::optional<AudioFormat> wav_format_;
  bool wav_failed_ = false;
  std::string wav_open_failure_;
};

}  // namespace platform::hosts

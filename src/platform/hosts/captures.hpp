#pragma once
// What both hosts do at each retrace and at the end: screenshots at virtual times, the video,
// the WAV file and the --stop-after safety net.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/capture/wav_writer.hpp"
#include "platform/capture/y4m_writer.hpp"
#include "platform/hosts/host_options.hpp"
#include "platform/pc.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts {

// The screen as FILE: an indexed PNG in graphics mode, an RGB PNG in text mode, or the text
// dump (the one line "graphics" in graphics mode). False when the file cannot be written.
bool SaveScreenshot(const std::string& file, ShotFormat format, const vga::Vga& vga);

// The final text screen on standard output: coloured on a terminal, plain UTF-8 otherwise.
// Nothing in graphics mode, whose text memory is not on show.
void PrintFinalScreen(const vga::Vga& vga);

class Captures {
 public:
  explicit Captures(HostOptions options);

  // Opens the video file; a one-line reason when it cannot be.
  std::optional<std::string> Open();

  // Takes the shots due and the video frame; throws ProgramExit at --stop-after.
  void Retrace(const Pc& pc);
  // The shots taken at the end; finishes the files.
  void Finish(const Pc& pc);

  // Where the mix goes: the WAV file, opened in the first format asked for; nullptr when no
  // file was asked for, it cannot be opened, or a later stream has another format.
  capture::WavWriter* WavFor(const AudioFormat& format);

 private:
  void Take(const ScheduledShot& shot, const vga::Vga& vga);

  HostOptions options_;
  std::vector<ScheduledShot> timed_shots_;  // in time order; those before next_shot_ are taken
  std::size_t next_shot_ = 0;
  capture::Y4mWriter video_;
  vga::RgbFrame frame_;
  capture::WavWriter wav_;
  std::optional<AudioFormat> wav_format_;
  bool wav_failed_ = false;
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/captures.hpp"

#include <algorithm>

#include "platform/capture/output_file.hpp"
#include "platform/capture/png_writer.hpp"
#include "platform/capture/text_dump.hpp"

namespace platform::hosts {

Result<void> SaveScreenshot(const std::string& file, ShotFormat format, const vga::Vga& vga) {
  const bool graphics = vga.mode() == vga::VideoMode::Graphics;
  if (format == ShotFormat::Text) {
    return capture::WriteTextFile(file, graphics ? std::string("graphics\n") : capture::TextDump(vga));
  }
  if (graphics) return capture::WriteIndexedPng(file, vga.pixels(), vga.dac());
  vga::RgbFrame frame;
  vga::Render(vga, frame);
  return capture::WriteRgbPng(file, frame);
}

Captures::Captures(const HostOptions& options, Reporter& reporter)
    : reporter_(reporter), video_file_(options.video_file), wav_file_(options.wav_file) {
  for (const ScheduledShot& shot : options.screenshots) {
    (shot.at_ns ? timed_shots_ : end_shots_).push_back(shot);
  }
  std::stable_sort(timed_shots_.begin(), timed_shots_.end(),
                   [](const ScheduledShot& a, const ScheduledShot& b) { return *a.at_ns < *b.at_ns; });
}

Result<void> Captures::Open() {
  if (!video_file_.empty() && !video_.Open(video_file_)) {
    return Failure{"cannot write the video file " + video_file_};
  }
  return {};
}

void Captures::Retrace(const Pc& pc) {
  const std::int64_t now_ns = pc.clock().now_ns();
  while (next_shot_ < timed_shots_.size() && *timed_shots_[next_shot_].at_ns <= now_ns) {
    Take(timed_shots_[next_shot_++], pc.vga());
  }
  if (video_.is_open()) {
    vga::Render(pc.vga(), frame_);
    if (!video_.WriteFrame(frame_)) {
      reporter_.Report("cannot write the video file " + video_file_);
      video_ = capture::Y4mWriter{};
    }
  }
}

void Captures::Finish(const Pc& pc) {
  for (const ScheduledShot& shot : end_shots_) Take(shot, pc.vga());
  wav_.Close();
  video_ = capture::Y4mWriter{};
}

capture::WavWriter* Captures::WavFor(const AudioFormat& format) {
  if (wav_file_.empty() || wav_failed_) return nullptr;
  if (!wav_format_) {
    if (!wav_.Open(wav_file_, format.rate_hz, format.channels)) {
      reporter_.Report("cannot write the sound file " + wav_file_);
      wav_failed_ = true;
      return nullptr;
    }
    wav_format_ = format;
  }
  const bool same = wav_format_->rate_hz == format.rate_hz && wav_format_->channels == format.channels;
  return same && wav_.is_open() ? &wav_ : nullptr;
}

void Captures::Take(const ScheduledShot& shot, const vga::Vga& vga) {
  if (!SaveScreenshot(shot.file, shot.format, vga)) {
    reporter_.Report("cannot write the screenshot " + shot.file);
  }
}

}  // namespace platform::hosts

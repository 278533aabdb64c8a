#include "platform/hosts/captures.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/capture/png_writer.hpp"
#include "platform/capture/text_dump.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool WriteTextFile(const std::string& file, const std::string& text) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  return std::fclose(out.release()) == 0 && written;
}

}  // namespace

bool SaveScreenshot(const std::string& file, ShotFormat format, const vga::Vga& vga) {
  const bool graphics = vga.mode() == vga::VideoMode::Graphics;
  if (format == ShotFormat::Text) {
    return WriteTextFile(file, graphics ? std::string("graphics\n") : capture::TextDump(vga));
  }
  if (graphics) return capture::WriteIndexedPng(file, vga.pixels(), vga.dac());
  vga::RgbFrame frame;
  vga::Render(vga, frame);
  return capture::WriteRgbPng(file, frame);
}

void PrintFinalScreen(const vga::Vga& vga) {
  if (vga.mode() != vga::VideoMode::Text) return;
  const std::string text = capture::TerminalText(vga, isatty(STDOUT_FILENO) == 1);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

Captures::Captures(HostOptions options) : options_(std::move(options)) {
  for (const ScheduledShot& shot : options_.screenshots) {
    if (shot.at_ns) timed_shots_.push_back(shot);
  }
  std::stable_sort(timed_shots_.begin(), timed_shots_.end(),
                   [](const ScheduledShot& a, const ScheduledShot& b) { return *a.at_ns < *b.at_ns; });
}

std::optional<std::string> Captures::Open() {
  if (!options_.video_file.empty() && !video_.Open(options_.video_file)) {
    return "cannot write the video file " + options_.video_file;
  }
  return std::nullopt;
}

void Captures::Retrace(const Pc& pc) {
  const std::int64_t now_ns = pc.clock().now_ns();
  while (next_shot_ < timed_shots_.size() && *timed_shots_[next_shot_].at_ns <= now_ns) {
    Take(timed_shots_[next_shot_++], pc.vga());
  }
  if (video_.is_open()) {
    vga::Render(pc.vga(), frame_);
    if (!video_.WriteFrame(frame_)) {
      std::fprintf(stderr, "silver_lagoon: cannot write the video file %s\n",
                   options_.video_file.c_str());
      video_ = capture::Y4mWriter{};
    }
  }
  if (options_.stop_after_ns && now_ns >= *options_.stop_after_ns) {
    throw ProgramExit{kExitStopAfter};
  }
}

void Captures::Finish(const Pc& pc) {
  for (const ScheduledShot& shot : options_.screenshots) {
    if (!shot.at_ns) Take(shot, pc.vga());
  }
  wav_.Close();
  video_ = capture::Y4mWriter{};
}

capture::WavWriter* Captures::WavFor(const AudioFormat& format) {
  if (options_.wav_file.empty() || wav_failed_) return nullptr;
  if (!wav_format_) {
    if (!wav_.Open(options_.wav_file, format.rate_hz, format.channels)) {
      std::fprintf(stderr, "silver_lagoon: cannot write the sound file %s\n",
                   options_.wav_file.c_str());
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
    std::fprintf(stderr, "silver_lagoon: cannot write the screenshot %s\n", shot.file.c_str());
  }
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/captures.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/capture/output_file.hpp"
#include "platform/capture/png_writer.hpp"
#include "platform/capture/text_dump.hpp"
#include "platform/clock.hpp"
#include "platform/hosts/clocked_audio.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {


// Turns the emulated screen and sound into files over a run. The constructor sorts the scheduled
// shots, Open starts the video, Retrace takes the shots now due and adds one video frame, and
// Finish takes the end shots and then closes or discards the streamed files. The WAV file opens
// only when WavFor is first asked for a format, and an opening error there is kept in wav_failed_
// until Retrace raises it. Failures go through the shared reporter, whose failed state later
// decides in Finish whether the streams are kept.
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
  // Retrace looks only at the shot at next_shot_, so the list must be in time order; the stable
  // sort leaves shots with equal times in the order given.
  std::stable_sort(timed_shots_.begin(), timed_shots_.end(),
                   [](const ScheduledShot& a, const ScheduledShot& b) { return *a.at_ns < *b.at_ns; });
}

Result<void> Captures::Open() {
  if (video_file_.empty()) return {};
  if (Result<void> opened = video_.Open(video_file_); !opened) {
    return Failure{"cannot write the video file " + video_file_ + ": " + opened.failure().reason};
  }
  return {};
}

// Marks the reporter as failed before throwing, so a later Finish discards the streamed files
// whatever status it is handed.
void Captures::FailRun(const std::string& line) {
  reporter_.Fail(line);
  throw ProgramExit{kExitPlatformFailure};
}

void Captures::Retrace(const Pc& pc) {
  if (wav_failed_) FailRun("cannot write the sound file " + wav_file_ + ": " + wav_open_failure_);
  if (const int error = wav_.write_error(); error != 0) {
    FailRun("cannot write the sound file " + wav_file_ + ": " + SystemFailure("", error).reason);
  }
  const std::int64_t now_ns = pc.clock().now_ns();
  // Several shots can fall between two retraces: with shots at 10 ms and 12 ms, a retrace at 14 ms
  // takes both, and both show that retrace's screen.
  while (next_shot_ < timed_shots_.size() && *timed_shots_[next_shot_].at_ns <= now_ns) {
    // The index moves on before the attempt, so Finish does not also report a failed shot as never
    // reached. Take has already told the reason, hence the bare throw.
    if (!Take(timed_shots_[next_shot_++], pc.vga())) throw ProgramExit{kExitPlatformFailure};
  }
  if (video_.is_open()) {
    vga::Render(pc.vga(), frame_);
    if (Result<void> written = video_.WriteFrame(frame_); !written) {
      video_.Discard();
      FailRun("cannot write the video file " + video_file_ + ": " + written.failure().reason);
    }
  }
}

void Captures::Finish(const Pc& pc, int status) {
  for (const ScheduledShot& shot : end_shots_) Take(shot, pc.vga());
  for (; next_shot_ < timed_shots_.size(); ++next_shot_) {
    const ScheduledShot& shot = timed_shots_[next_shot_];
    reporter_.Fail("the screenshot " + shot.file + " at " + SecondsText(*shot.at_ns) +
                   " s was not taken: the run ended at " + SecondsText(pc.clock().now_ns()) + " s");
  }
  // Must follow the two loops above: an end shot that cannot be saved, or a timed one never
  // reached, also marks the reporter as failed and so drops the video and the sound.
  if (status == kExitPlatformFailure || reporter_.failed()) {
    video_.Discard();
    wav_.Discard();
    return;
  }
  if (video_.is_open()) {
    if (Result<void> closed = video_.Close(); !closed) {
      reporter_.Fail("cannot write the video file " + video_file_ + ": " + closed.failure().reason);
    }
  }
  // Worked out before WriteSilence, which sets wav_format_ and would make this false by the time
  // the notice is chosen.
  const bool silent = !wav_file_.empty() && !wav_format_ && !wav_failed_;
  if (silent) WriteSilence(pc.clock().now_ns());
  if (wav_.is_open()) {
    if (Result<void> closed = wav_.Close(); !closed) {
      reporter_.Fail("cannot write the sound file " + wav_file_ + ": " + closed.failure().reason);
    } else if (silent) {
      reporter_.Report("no sound was played, so " + wav_file_ + " holds " +
                       SecondsText(pc.clock().now_ns()) + " s of silence");
    }
  }
}

// No sound card was chosen: the file still spans the run, so it lines up with a video of it.
void Captures::WriteSilence(std::int64_t run_ns) {
  const AudioFormat format;
  if (Result<void> opened = wav_.Open(wav_file_, format.rate_hz, format.channels); !opened) {
    reporter_.Fail("cannot write the sound file " + wav_file_ + ": " + opened.failure().reason);
    return;
  }
  wav_format_ = format;
  std::vector<std::int16_t> silence(std::size_t{4096} * format.channels, 0);
  // Writes in blocks of at most 4096 frames: 10000 frames go out as 4096, 4096 and 1808. A write
  // error ends the loop early.
  for (std::int64_t left = ClockedAudio::FramesDue(run_ns, format.rate_hz); left > 0 && wav_.write_error() == 0;) {
    const std::int64_t frames = std::min<std::int64_t>(left, 4096);
    wav_.Write(std::span(silence).first(static_cast<std::size_t>(frames * format.channels)));
    left -= frames;
  }
}

capture::WavWriter* Captures::WavFor(const AudioFormat& format) {
  if (wav_file_.empty() || wav_failed_) return nullptr;
  if (!wav_format_) {
    if (Result<void> opened = wav_.Open(wav_file_, format.rate_hz, format.channels); !opened) {
      // Told at the next retrace, where the run can end.
      wav_open_failure_ = opened.failure().reason;
      wav_failed_ = true;
      return nullptr;
    }
    wav_format_ = format;
  }
  // The file keeps its first format; a stream that differs in rate or channels gets nullptr, while
  // one that matches goes on in the same file.
  const bool same = wav_format_->rate_hz == format.rate_hz && wav_format_->channels == format.channels;
  return same && wav_.is_open() ? &wav_ : nullptr;
}

bool Captures::Take(const ScheduledShot& shot, const vga::Vga& vga) {
  if (Result<void> saved = SaveScreenshot(shot.file, shot.format, vga); !saved) {
    const char* what = shot.format == ShotFormat::Text ? "the text dump " : "the screenshot ";
    reporter_.Fail(std::string("cannot write ") + what + shot.file + ": " + saved.failure().reason);
    return false;
  }
  return true;
}

}  // namespace platform::hosts

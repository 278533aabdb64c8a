// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/captures.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "platform/capture/output_file.hpp"
#include "platform/capture/png_writer.hpp"
#include "platform/capture/text_dump.hpp"
#include "platform/clock.hpp"
#include "platform/hosts/run/clocked_audio.hpp"
#include "platform/program_exit.hpp"
#include "platform/standard_descriptors.hpp"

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

Result<std::string> NextFreeName(const std::string& stem, std::string_view ending, int first) {
  constexpr int kLastNumber = 9999;
  for (int number = std::max(first, 1); number <= kLastNumber; ++number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%04d", number);
    const std::string name = stem + suffix + std::string(ending);
    // A number a killed run left a NAME.part under is taken too: that file is somebody's.
    bool taken = false;
    for (const std::string& candidate : {name, name + ".part"}) {
      std::error_code error;
      // The link itself is looked at, not its target, so a dangling symlink counts as taken.
      taken = taken || std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
      // A missing file may set the error too, and that is the good case; with any other error the
      // name's state is unknown, so the search stops rather than risk someone's file.
      if (error && error != std::errc::no_such_file_or_directory) {
        return SystemFailure("cannot check the name " + candidate, error.value());
      }
    }
    if (!taken) return name;
  }
  return Failure{"every name from " + stem + "-0001" + std::string(ending) + " to -9999 is taken"};
}

namespace {

// The format a video file gets: its ending's, else the one asked for, else for a stream the
// lossless MKV with the music. (An MP4 streamed stays fragmented, as a pipe cannot be rewound.)
Result<capture::VideoFormat> VideoFormatFor(const std::string& file,
                                            std::optional<capture::VideoFormat> asked) {
  std::optional<capture::VideoFormat> format = capture::VideoFormatOfEnding(file);
  if (!format) format = asked;
  if (!format && (capture::IsStreamFile(file) || NamesStandardOutput(file))) format = capture::VideoFormat::Mkv;
  if (!format) {
    return Failure{"the video file must end in " + std::string(capture::kVideoEndings) +
                   " (or name its format with --video-format)"};
  }
  return *format;
}

// NNNN of a name STEM-NNNN.ENDING that NextFreeName gave.
int NumberOf(const std::string& name) {
  // The last dash is the one before the number, so a stem may hold dashes itself: my-run-0012.png
  // gives 12, as atoi stops at the dot.
  const std::size_t dash = name.rfind('-');
  return dash == std::string::npos ? 0 : std::atoi(name.c_str() + dash + 1);
}

}  // namespace

// The mix as played: into the WAV file at once, and kept for the videos until the next retrace
// (the window plays it on its audio thread).
class Captures::Mix final : public MixSink {
 public:
  void Write(std::span<const std::int16_t> interleaved) override {
    const std::lock_guard lock(mutex_);
    if (wav_.is_open()) wav_.Write(interleaved);
    // Only Take and Keep(false) empty pending_, so nothing is added while no video is there to
    // take it; otherwise it would grow for the whole run.
    if (keep_) pending_.insert(pending_.end(), interleaved.begin(), interleaved.end());
  }
  // What was played since the last call.
  std::vector<std::int16_t> Take() {
    std::vector<std::int16_t> taken;
    const std::lock_guard lock(mutex_);
    // The swap leaves pending_ empty and hands the samples over without a copy, so the lock is
    // held only briefly against the thread that plays.
    taken.swap(pending_);
    return taken;
  }
  void Keep(bool keep) {
    const std::lock_guard lock(mutex_);
    keep_ = keep;
    // Samples left over would otherwise open the next recording with old sound.
    if (!keep) pending_.clear();
  }
  Result<void> OpenWav(const std::string& file, const AudioFormat& format) {
    const std::lock_guard lock(mutex_);
    return wav_.Open(file, format.rate_hz, format.channels);
  }
  bool wav_open() {
    const std::lock_guard lock(mutex_);
    return wav_.is_open();
  }
  bool takes() {
    const std::lock_guard lock(mutex_);
    return wav_.is_open() || keep_;
  }
  // The errno of the WAV's first failed write, 0 while all went through.
  int wav_error() const { return wav_.write_error(); }
  Result<void> CloseWav() {
    const std::lock_guard lock(mutex_);
    return wav_.Close();
  }
  void DiscardWav() {
    const std::lock_guard lock(mutex_);
    wav_.Discard();
  }

 private:
  std::mutex mutex_;
  capture::WavWriter wav_;
  std::vector<std::int16_t> pending_;
  bool keep_ = false;
};

Captures::Captures(const RunOptions& options, Reporter& reporter)
    : reporter_(reporter),
      video_file_(options.video_file),
      video_format_(options.video_format),
      begin_ns_(options.start_at_ns.value_or(0)),
      video_scale_(options.video_scale),
      recording_stem_(options.screenshot_stem),
      recording_format_(options.recording_format),
      stop_after_ns_(options.stop_after_ns),
      wav_file_(options.wav_file),
      mix_(std::make_unique<Mix>()) {
  for (const ScheduledShot& shot : options.screenshots) {
    // A shot at exactly begin_ns_ still counts as timed; only those strictly before it can never
    // be shown. Shots without a time wait for Finish.
    if (shot.at_ns && *shot.at_ns < begin_ns_) {
      unseen_shots_.push_back(shot);
    } else {
      (shot.at_ns ? timed_shots_ : end_shots_).push_back(shot);
    }
  }
  // Retrace and TakeShotsDueAtEnd walk this list with one index and stop at the first shot not yet
  // due, so it must be in time order. Shots for the same time keep the order they were asked for.
  std::stable_sort(timed_shots_.begin(), timed_shots_.end(),
                   [](const ScheduledShot& a, const ScheduledShot& b) { return *a.at_ns < *b.at_ns; });
}

// Defined here, where Mix is a complete type, as the unique_ptr that owns it needs that to destroy
// it.
Captures::~Captures() = default;

Result<void> Captures::Open() {
  if (video_file_.empty()) return {};
  const Result<capture::VideoFormat> format = VideoFormatFor(video_file_, video_format_);
  if (!format) return format.failure();
  Result<std::unique_ptr<capture::VideoWriter>> writer = capture::OpenVideoWriter(video_file_, *format, video_scale_);
  if (!writer) return Failure{"cannot write the video file " + video_file_ + ": " + writer.failure().reason,
                              writer.failure().system_error};
  video_ = {std::move(*writer), video_file_, begin_ns_};
  mix_->Keep(true);
  progress_.emplace(stop_after_ns_);
  return {};
}

void Captures::FailRun(const std::string& line) {
  if (progress_) progress_->Clear();
  reporter_.Fail(line);
  throw ProgramExit{kExitPlatformFailure};
}

void Captures::Check(Video& video, const Result<void>& written) {
  if (written) return;
  // The writer goes first, and the loops in PassMix and Retrace skip a video without one, so a
  // failed file is not written again. The Video itself stays, as those loops still hold a pointer
  // to it; for a recording, recording() therefore stays true until the object is removed, as
  // TakeRecordingFailure does.
  video.writer.reset();
  const std::string line = "cannot write the video file " + video.file + ": " + written.failure().reason;
  if (&video == &video_) FailRun(line);
  if (progress_) progress_->Clear();
  reporter_.Report(line);  // a recording: the run goes on without it
  recording_failure_ = line;
}

std::optional<std::string> Captures::TakeRecordingFailure() {
  if (!recording_failure_) return std::nullopt;
  std::optional<std::string> failure = std::exchange(recording_failure_, std::nullopt);
  recording_.reset();
  mix_->Keep(video_.writer != nullptr);
  return failure;
}

// Gives a video its sound track, led in by the silence between its start and now. For a video
// begun at 0 and sound from 0.5 s at 44100 Hz, that is 22050 - 0 frames. Whichever comes later,
// video or sound, makes the call: MixFor when a format is first known, StartRecording when a
// recording begins after it. Without a format it does nothing and leaves the track to MixFor.
void Captures::StartSound(Video& video, std::int64_t now_ns) {
  if (!video.writer || !mix_format_) return;
  // Before --start-at is reached now_ns can lie before start_ns, which would make the difference
  // negative.
  const std::int64_t silence = std::max<std::int64_t>(
      0, ClockedAudio::FramesDue(now_ns, mix_format_->rate_hz) - ClockedAudio::FramesDue(video.start_ns, mix_format_->rate_hz));
  Check(video, video.writer->StartSound(*mix_format_, silence));
}

void Captures::PassMix() {
  // Take empties the buffer, so both videos must be fed from this one batch; a second call would
  // find only newer samples.
  const std::vector<std::int16_t> played = mix_->Take();
  if (played.empty() || !mix_format_) return;
  for (Video* video : {&video_, recording_.get()}) {
    if (video && video->writer) Check(*video, video->writer->WriteSound(played));
  }
}

void Captures::Retrace(const Pc& pc) {
  // MixFor can only note that the WAV did not open, and the mix only keeps its errno; both end the
  // run here, even before the captured part begins.
  if (!wav_open_failure_.empty()) FailRun("cannot write the sound file " + wav_file_ + ": " + wav_open_failure_);
  if (const int error = mix_->wav_error(); error != 0) {
    FailRun("cannot write the sound file " + wav_file_ + ": " + SystemFailure("", error).reason);
  }
  const std::int64_t now_ns = pc.clock().now_ns();
  // Begun reads this, so it is set before the test.
  last_retrace_ns_ = now_ns;
  if (!Begun()) return;
  // Strictly before now: a shot at 20 ms is left alone at the retrace near 14.3 ms and taken at
  // the next, near 28.6 ms.
  while (next_shot_ < timed_shots_.size() && *timed_shots_[next_shot_].at_ns < now_ns) {
    if (!Take(timed_shots_[next_shot_++], pc.vga())) throw ProgramExit{kExitPlatformFailure};
  }
  PassMix();
  if (!video_.writer && !recording_) return;
  if (inspection_) {
    inspected_->ToIndexed(pc.vga(), *inspection_, frame_);
  } else {
    vga::RenderIndexed(pc.vga(), frame_);
  }
  for (Video* video : {&video_, recording_.get()}) {
    if (video && video->writer) Check(*video, video->writer->WriteFrame(frame_));
  }
  if (progress_ && video_.writer) progress_->Update(now_ns, video_.writer->bytes_written());
}

// Unlike Retrace this takes a shot at exactly now as well: no later retrace will come to take it,
// and Finish would report it as missed.
void Captures::TakeShotsDueAtEnd(const Pc& pc) {
  while (next_shot_ < timed_shots_.size() && *timed_shots_[next_shot_].at_ns <= pc.clock().now_ns()) {
    if (!Take(timed_shots_[next_shot_++], pc.vga())) throw ProgramExit{kExitPlatformFailure};
  }
}

void Captures::Finish(const Pc& pc) {
  // From here StartRecording refuses, so no new file opens behind the ones being closed.
  finished_ = true;
  for (const ScheduledShot& shot : end_shots_) Take(shot, pc.vga());
  for (const ScheduledShot& shot : unseen_shots_) {
    reporter_.Fail("the screenshot " + shot.file + " at " + SecondsText(*shot.at_ns) +
                   " s was not taken: the run was shown from " + SecondsText(begin_ns_) + " s on (--start-at)");
  }
  for (; next_shot_ < timed_shots_.size(); ++next_shot_) {
    const ScheduledShot& shot = timed_shots_[next_shot_];
    reporter_.Fail("the screenshot " + shot.file + " at " + SecondsText(*shot.at_ns) +
                   " s was not taken: the run ended at " + SecondsText(pc.clock().now_ns()) + " s");
  }
  if (progress_) progress_->Clear();
  // A capture that failed takes the streamed files with it; a run the demo itself ended with
  // a failure (its tune could not be opened) keeps them: they hold the run as it was.
  if (reporter_.failed()) {
    video_.writer.reset();
    recording_.reset();
    mix_->DiscardWav();
    return;
  }
  // What was played since the last retrace must reach the writers before Finish closes them.
  PassMix();
  if (video_.writer) {
    if (Result<void> finished = video_.writer->Finish(); !finished) {
      reporter_.Fail("cannot write the video file " + video_.file + ": " + finished.failure().reason);
    } else {
      kept_.push_back(video_.file);
    }
    video_.writer.reset();
  }
  if (recording_) {
    if (Result<std::string> stopped = StopRecording(); stopped) {
      reporter_.Report("saved " + *stopped);
    } else {
      reporter_.Report(stopped.failure().reason);
    }
  }
  // mix_format_ is still empty when MixFor was never called. This is read before WriteSilence,
  // which sets it.
  const bool silent = !wav_file_.empty() && !mix_format_;
  if (silent) WriteSilence(pc.clock().now_ns());
  if (mix_->wav_open()) {
    if (Result<void> closed = mix_->CloseWav(); !closed) {
      reporter_.Fail("cannot write the sound file " + wav_file_ + ": " + closed.failure().reason);
      return;
    }
    kept_.push_back(wav_file_);
    if (silent) {
      reporter_.Report("no sound was played, so " + wav_file_ + " holds " +
                       SecondsText(pc.clock().now_ns() - begin_ns_) + " s of silence");
    }
  }
}

// No sound card was chosen: the file still spans the run, so it lines up with a video of it.
void Captures::WriteSilence(std::int64_t run_ns) {
  const AudioFormat format;
  if (Result<void> opened = mix_->OpenWav(wav_file_, format); !opened) {
    reporter_.Fail("cannot write the sound file " + wav_file_ + ": " + opened.failure().reason);
    return;
  }
  mix_format_ = format;
  // One block of 4096 silent frames is written over and over, the last time only in part: 10000
  // frames go out as 4096, 4096 and 1808.
  std::vector<std::int16_t> silence(std::size_t{4096} * format.channels, 0);
  for (std::int64_t left = ClockedAudio::FramesDue(run_ns, format.rate_hz) - ClockedAudio::FramesDue(begin_ns_, format.rate_hz);
       left > 0 && mix_->wav_error() == 0;) {
    const std::int64_t frames = std::min<std::int64_t>(left, 4096);
    mix_->Write(std::span(silence).first(static_cast<std::size_t>(frames * format.channels)));
    left -= frames;
  }
}

bool Captures::TakesMusic() const { return mix_->takes(); }

MixSink* Captures::MixFor(const AudioFormat& format) {
  if (mix_format_) {
    const bool same = mix_format_->rate_hz == format.rate_hz && mix_format_->channels == format.channels;
    return same ? mix_.get() : nullptr;
  }
  // Set before StartSound, which does nothing without a format. It stays for the rest of the run:
  // a later stream gets the same sink only if rate and channels both match.
  mix_format_ = format;
  if (!wav_file_.empty()) {
    if (Result<void> opened = mix_->OpenWav(wav_file_, format); !opened) {
      wav_open_failure_ = opened.failure().reason;
    }
  }
  StartSound(video_, last_retrace_ns_);
  if (recording_) StartSound(*recording_, last_retrace_ns_);
  return mix_.get();
}

Result<std::string> Captures::SaveScreenshotKey(const vga::Vga& vga) {
  // Screenshots and recordings share one counter, so after shot-0004.png a recording starts
  // looking at 0005. A number whose file was deleted during the run is not used again.
  const Result<std::string> name = NextFreeName(recording_stem_, ".png", last_key_number_ + 1);
  if (!name) return Failure{"cannot save a screenshot: " + name.failure().reason};
  if (Result<void> saved = SavePicture(*name, ShotFormat::Png, vga); !saved) {
    return Failure{"cannot write the screenshot " + *name + ": " + saved.failure().reason};
  }
  last_key_number_ = NumberOf(*name);
  kept_.push_back(*name);
  return *name;
}

Result<std::string> Captures::StartRecording() {
  if (recording_) return recording_->file;
  if (finished_) return Failure{"the run has ended: nothing more to record"};
  const Result<std::string> name = NextFreeName(recording_stem_, capture::EndingOf(recording_format_),
                                                last_key_number_ + 1);
  if (!name) return Failure{"cannot record: " + name.failure().reason};
  const std::string& file = *name;
  last_key_number_ = NumberOf(file);
  Result<std::unique_ptr<capture::VideoWriter>> writer = capture::OpenVideoWriter(file, recording_format_, 1);
  if (!writer) return Failure{"cannot record to " + file + ": " + writer.failure().reason,
                              writer.failure().system_error};
  recording_ = std::make_unique<Video>(Video{std::move(*writer), file, last_retrace_ns_});
  mix_->Keep(true);
  StartSound(*recording_, last_retrace_ns_);
  return file;
}

Result<std::string> Captures::StopRecording() {
  if (!recording_) return Failure{"no recording"};
  PassMix();  // what was played since the last retrace belongs to it too
  // Taken out first, so on every path below recording_ is empty and a new recording can start.
  std::unique_ptr<Video> ended = std::move(recording_);
  if (!ended->writer) return Failure{"the recording " + ended->file + " was already cut short"};
  if (Result<void> finished = ended->writer->Finish(); !finished)
    return Failure{"cannot write the recording " + ended->file + ": " + finished.failure().reason};
  mix_->Keep(video_.writer != nullptr);
  kept_.push_back(ended->file);
  return ended->file;
}

void Captures::DrawInspector(const Inspection* inspection) {
  inspection_ = inspection;
  if (inspection_ && !inspected_) inspected_ = std::make_unique<InspectedPicture>();
}

Result<void> Captures::SavePicture(const std::string& file, ShotFormat format, const vga::Vga& vga) {
  // The inspector exists only as pixels, so a text dump is written without it. With it, the PNG is
  // RGB even in graphics mode.
  if (!inspection_ || format == ShotFormat::Text) return SaveScreenshot(file, format, vga);
  inspected_->ToRgb(vga, *inspection_, inspected_rgb_);
  return capture::WriteRgbPng(file, inspected_rgb_);
}

bool Captures::Take(const ScheduledShot& shot, const vga::Vga& vga) {
  if (Result<void> saved = SavePicture(shot.file, shot.format, vga); !saved) {
    if (progress_) progress_->Clear();
    reporter_.Fail("cannot write the screenshot " + shot.file + ": " + saved.failure().reason);
    return false;
  }
  kept_.push_back(shot.file);
  return true;
}

}  // namespace platform::hosts

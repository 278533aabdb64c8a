// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every host does at each retrace and at the end: screenshots at virtual times, the video,
// the window's recordings and the WAV file.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/capture/video_writer.hpp"
#include "platform/capture/wav_writer.hpp"
#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"
#include "platform/hosts/run/inspected_picture.hpp"
#include "platform/hosts/run/run_options.hpp"
#include "platform/hosts/run/mix_sink.hpp"
#include "platform/hosts/run/progress_line.hpp"
#include "platform/pc.hpp"
#include "platform/vga/render.hpp"

namespace platform::hosts {

// The screen as FILE: an indexed PNG in graphics mode, an RGB PNG in text mode, or the text
// dump (the one line "graphics" in graphics mode).
Result<void> SaveScreenshot(const std::string& file, ShotFormat format, const vga::Vga& vga);

// The first free name STEM-NNNN.ENDING with NNNN from `first` to 9999; a failure when all are
// taken or a name cannot be checked (the folder cannot be searched, the name is too long).
Result<std::string> NextFreeName(const std::string& stem, std::string_view ending, int first = 1);

// What a capture does at the retraces: the screen at each retrace, from the first at 1/70 s,
// is one video frame, shown from its index / 70 s on. A screenshot at T is taken of the frame a
// viewer of the video sees at T: at the first retrace after T.

// Every output asked for is written whole or failed through the reporter with its file and
// reason; a failure during the run ends it (ProgramExit 1) with the other files dropped. A
// recording the user started from the window is told of and dropped, the run goes on.
class Captures {
 public:
  Captures(const RunOptions& options, Reporter& reporter);
  ~Captures();
  Captures(const Captures&) = delete;
  Captures& operator=(const Captures&) = delete;

  // Opens the video file.
  Result<void> Open();
  // --inspect: the screenshots and video frames show `inspection` (kept up to date by the run)
  // over the screen; nullptr: the screen alone.
  void DrawInspector(const Inspection* inspection);

  // Takes the shots due, the video frame and the recording's.
  void Retrace(const Pc& pc);
  // The run ends at this retrace: the shots asked for up to and at it show its frame.
  void TakeShotsDueAtEnd(const Pc& pc);
  // The shots taken at the end, the shots the run never reached, and the files put in place;
  // after a capture failed the streamed files are dropped instead.
  void Finish(const Pc& pc);

  // Where the mix goes (the WAV file, the videos, a recording started later), set up for the
  // first format asked for; nullptr when a later stream has another format.
  MixSink* MixFor(const AudioFormat& format);
  // Whether what MixFor gives goes anywhere now: a WAV file, a video or a recording.
  bool TakesMusic() const;

  // The screenshot key: the screen as STEM-NNNN.png (its name, or why not).
  Result<std::string> SaveScreenshotKey(const vga::Vga& vga);
  // The recording key: starts one to STEM-NNNN.EXT (its name, or why not) or ends it.
  Result<std::string> StartRecording();
  Result<std::string> StopRecording();
  bool recording() const { return recording_ != nullptr; }
  // A recording that could not be written on (a full disk) is dropped: why, once.
  std::optional<std::string> TakeRecordingFailure();
  // Whether the retraces are captured yet: from the first after --start-at.
  bool Begun() const { return last_retrace_ns_ > begin_ns_ || begin_ns_ == 0; }
  // The files finished whole, in the order they were.
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  class Mix;
  struct Video {
    std::unique_ptr<capture::VideoWriter> writer;
    std::string file;
    std::int64_t start_ns = 0;  // virtual time of its first frame
  };
  bool Take(const ScheduledShot& shot, const vga::Vga& vga);
  // The screen as a PNG, with the inspector under --inspect.
  Result<void> SavePicture(const std::string& file, ShotFormat format, const vga::Vga& vga);
  [[noreturn]] void FailRun(const std::string& line);
  void WriteSilence(std::int64_t run_ns);
  void StartSound(Video& video, std::int64_t now_ns);
  // Hands the mix played since the last call to the videos.
  void PassMix();
  // A write to `video` that failed ends the run, or drops a recording.
  void Check(Video& video, const Result<void>& written);

  Reporter& reporter_;
  std::vector<ScheduledShot> end_shots_;
  std::vector<ScheduledShot> timed_shots_;  // in time order; those before next_shot_ are taken
  std::size_t next_shot_ = 0;
  vga::IndexedFrame frame_;
  std::string video_file_;
  std::optional<capture::VideoFormat> video_format_;
  std::int64_t begin_ns_;  // --start-at
  std::vector<ScheduledShot> unseen_shots_;  // asked for before --start-at
  int video_scale_;
  Video video_;
  std::unique_ptr<Video> recording_;
  std::optional<std::string> recording_failure_;
  std::string recording_stem_;
  int last_key_number_ = 0;  // the number the host keys last saved under
  std::vector<std::string> kept_;
  capture::VideoFormat recording_format_;
  std::optional<ProgressLine> progress_;
  std::optional<std::int64_t> stop_after_ns_;
  std::int64_t last_retrace_ns_ = 0;
  std::string wav_file_;
  std::optional<AudioFormat> mix_format_;
  std::unique_ptr<Mix> mix_;
  std::string wav_open_failure_;  // told at the next retrace, where the run can end
  bool finished_ = false;
  const Inspection* inspection_ = nullptr;
  std::unique_ptr<InspectedPicture> inspected_;  // with inspection_: two screens' worth
  vga::RgbFrame inspected_rgb_;
};

}  // namespace platform::hosts

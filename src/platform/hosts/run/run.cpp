// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/hosts/run/clocked_audio.hpp"
#include "platform/capture/text_dump.hpp"
#include "platform/pc.hpp"
#include "platform/standard_descriptors.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

// How long a host key's message stays on the face.
constexpr std::chrono::seconds kMessageTime{2};
// How often the wait for the last key looks for a signal or the end of --stop-after.
constexpr std::int64_t kDismissalPollNs = 200'000'000;

bool SameScreen(const vga::Vga& a, const vga::Vga& b) {
  if (a.mode() != b.mode() || a.dac() != b.dac()) return false;
  return a.mode() == vga::VideoMode::Text ? a.text() == b.text() : a.pixels() == b.pixels();
}

// Whether `file` names the program's standard output: by one of its names, or as the same
// pipe or file. A terminal or /dev/null shared with it does not count: the final screen going
// there as well harms nothing.
bool IsStandardOutput(const std::string& file) {
  if (NamesStandardOutput(file)) return true;
  struct stat output {}, named {};
  if (fstat(STDOUT_FILENO, &output) != 0 || stat(file.c_str(), &named) != 0) return false;
  return !S_ISCHR(output.st_mode) && output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}

std::optional<std::string> OutputOnStandardOutput(const RunOptions& options) {
  std::vector<std::string> outputs{options.video_file, options.wav_file};
  for (const ScheduledShot& shot : options.screenshots) outputs.push_back(shot.file);
  for (const std::string& file : outputs) {
    if (!file.empty() && IsStandardOutput(file)) return file;
  }
  return std::nullopt;
}

std::string Listed(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
  return list;
}

}  // namespace

// The music on the virtual clock: the frames due at each retrace go to the captures and to the
// face's speaker alike.
class Run::Music final : public AudioStream, public MixSink {
 public:
  Music(Run& run, const AudioFormat& format, AudioSource& source, std::unique_ptr<Speaker> speaker)
      : run_(run),
        format_(format),
        speaker_(std::move(speaker)),
        captured_(run.captures_->MixFor(format)),
        source_(source),
        clocked_(format, source, this, run.last_retrace_ns_) {
    run_.music_ = this;
  }
  ~Music() override {
    if (run_.music_ == this) run_.music_ = nullptr;
  }
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  void CatchUp(std::int64_t now_ns) {
    // Music that nothing takes is not mixed; it is exact again from the moment something does.
    // A seek going on unseen, another speed or a mute is heard by nobody but the captures.
    const bool captured = captured_ != nullptr && run_.captures_->TakesMusic() && run_.captures_->Begun();
    clocked_.SetHeard(captured || (speaker_ != nullptr && run_.Heard()));
    clocked_.CatchUp(now_ns);
  }
  // What the source played at its latest mix; asking mixes nothing.
  MusicView View() const { return source_.View(); }
  void Drain() override {
    clocked_.Drain();
    if (speaker_) speaker_->Drain();
  }
  void ClearStretched() {
    if (stretched_) stretched_->Clear();
  }
  void Write(std::span<const std::int16_t> interleaved) override {
    if (captured_ && run_.captures_->Begun()) captured_->Write(interleaved);
    if (!speaker_ || !run_.Heard()) return;
    std::span<const std::int16_t> played = interleaved;
    if (const double speed = kSpeeds[run_.speed_step_]; speed != 1) {
      if (!stretched_) stretched_.emplace(format_);
      stretched_->SetSpeed(speed);
      played = stretched_->Stretch(played);
      if (played.empty()) return;  // the stretcher is still filling
    }
    if (run_.volume_percent_ < 100) {
      quieter_.resize(played.size());
      for (std::size_t i = 0; i < played.size(); ++i) {
        quieter_[i] = static_cast<std::int16_t>(played[i] * run_.volume_percent_ / 100);
      }
      played = quieter_;
    }
    if (!speaker_->Play(played)) {
      speaker_.reset();
      run_.Say("the sound device went away; the music goes on silently");
    }
  }

 private:
  Run& run_;
  AudioFormat format_;
  std::unique_ptr<Speaker> speaker_;
  MixSink* captured_;
  AudioSource& source_;
  ClockedAudio clocked_;
  std::optional<StretchedMusic> stretched_;  // made at the first speed other than 1x
  std::vector<std::int16_t> quieter_;
};

void Run::ClearStretchedMusic() {
  if (music_) music_->ClearStretched();
}

Result<std::unique_ptr<Run>> Run::Open(Face& face, const RunOptions& options, Reporter& reporter) {
  auto run = std::make_unique<Run>(face, options, reporter);
  if (Result<void> opened = run->captures_->Open(); !opened) return opened.failure();
  return run;
}

Run::Run(Face& face, const RunOptions& options, Reporter& reporter)
    : face_(face),
      reporter_(reporter),
      options_(options),
      captures_(std::in_place, options, reporter),
      stop_after_ns_(options.stop_after_ns),
      standard_output_(OutputOnStandardOutput(options)),
      key_log_(options.keys),
      speed_step_(kNormalSpeedStep),
      seek_to_ns_(options.start_at_ns) {
  if (options.inspect) captures_->DrawInspector(&inspection_);
}

Run::~Run() = default;

void Run::Retrace(Pc& pc) {
  const std::int64_t now_ns = pc.clock().now_ns();
  last_retrace_ns_ = now_ns;
  if (music_) music_->CatchUp(now_ns);
  // The captures' inspector shows this retrace, after its music, as the face's would; not
  // before --start-at, when nothing is captured.
  if (options_.inspect && now_ns > options_.start_at_ns.value_or(-1)) UpdateInspection(pc);
  captures_->Retrace(pc);
  if (const std::optional<std::string> failure = captures_->TakeRecordingFailure()) {
    face_.ShowRecording(false);  // standard error has heard; the face says it too
    face_.ShowMessage(*failure);
    message_until_ = WallClock::now() + kMessageTime;
  }
  signals_.EndRunIfCaught();
  if (stop_after_ns_ && now_ns >= *stop_after_ns_) {
    captures_->TakeShotsDueAtEnd(pc);
    throw ProgramExit{kExitStopAfter};
  }
  if (!face_.watched()) {
    face_.Breathe();
    if (!stop_after_ns_) EndHopelessWait(pc);
    return;
  }
  NotePart(pc);
  if (seek_past_part_) {
    if (pc.part().name == *seek_past_part_) return;
    seek_past_part_.reset();
    pacer_.SetSpeed(kSpeeds[speed_step_]);
    redraw_ = true;
  }
  // A seek goes on unseen, as fast as it can, up to the first retrace past its moment.
  if (seek_to_ns_) {
    if (now_ns <= *seek_to_ns_) return;
    seek_to_ns_.reset();
    pacer_.SetSpeed(kSpeeds[speed_step_]);
    redraw_ = true;
  }
  if (paused_) return Hold(pc);
  // Only a retrace whose picture goes out waits for its moment, takes the input that came
  // meanwhile and shows its picture: between two, the PC runs on without a wake-up for a
  // picture nobody would see.
  if (!Due(now_ns)) return;
  if (kSpeeds[speed_step_] > 0) {
    if (const std::chrono::nanoseconds ahead = pacer_.Ahead(now_ns); ahead.count() > 0) face_.Wait(ahead.count());
  }
  TakeInput(pc);
  Present(pc);
}

// At a set speed, a picture every refresh of the face's display in wall time is one every
// `speed` refreshes of virtual time; as fast as it goes, the wall clock says.
bool Run::Due(std::int64_t now_ns) {
  const double speed = kSpeeds[speed_step_];
  if (speed > 0) {
    gate_.SetInterval(static_cast<std::int64_t>(static_cast<double>(face_.present_interval_ns()) * speed));
    return gate_.Due(now_ns);
  }
  const WallClock::time_point now = WallClock::now();
  if (last_present_wall_ && now - *last_present_wall_ < std::chrono::nanoseconds(face_.present_interval_ns())) return false;
  last_present_wall_ = now;
  return true;
}

void Run::TakeInput(Pc& pc) {
  const FaceInput input = face_.Poll();
  for (const Key& key : input.keys) {
    pc.keyboard().Press(key);
    key_log_.Typed(last_retrace_ns_, key);
  }
  for (const HostAction action : input.actions) Act(action, pc);
  if (input.seek_to_retrace) SeekToRetrace(*input.seek_to_retrace, pc);
  if (input.gone) LoseFace(*input.gone);
}

void Run::Act(HostAction action, Pc& pc) {
  switch (action) {
    case HostAction::Screenshot:
    case HostAction::Record:
    case HostAction::Fullscreen: HostKey(action, pc.vga()); break;
    case HostAction::Interrupt:
      ended_by_user_ = true;
      throw ProgramExit{kExitInterrupted};
    case HostAction::Close:
      ended_by_user_ = true;
      throw ProgramExit{kExitNormal};
    default: Study(action, pc); break;
  }
}

void Run::HostKey(HostAction action, const vga::Vga& vga) {
  switch (action) {
    case HostAction::Screenshot: {
      const Result<std::string> saved = captures_->SaveScreenshotKey(vga);
      Say(saved ? "saved " + *saved : saved.failure().reason);
      if (saved) face_.Saved(*saved);
      break;
    }
    case HostAction::Record: {
      // The recording's frames come from the retraces like --video's, so a slow face drops none.
      const Result<std::string> done = captures_->recording() ? captures_->StopRecording() : captures_->StartRecording();
      Say(!done ? done.failure().reason : (captures_->recording() ? "recording " : "saved ") + *done);
      face_.ShowRecording(captures_->recording());
      break;
    }
    default:
      face_.ToggleFullscreen();
      redraw_ = true;
      break;
  }
}

void Run::Present(const Pc& pc) {
  const vga::Vga& vga = pc.vga();
  ExpireMessage();
  if (inspecting_) Inspect(pc);
  Screen screen{vga};
  screen.now_ns = last_retrace_ns_;
  screen.retrace = pc.retraces();
  screen.parts = parts_;
  screen.paused = paused_;
  screen.speed = kSpeeds[speed_step_];
  if (face_.wants_image()) {
    screen.changed = image_.Update(vga);
    screen.image = &image_;
  } else {
    screen.changed = !shown_ || !SameScreen(*shown_, vga);
    if (screen.changed) shown_ = vga;
  }
  face_.Present(screen, std::exchange(redraw_, false));
}

void Run::Say(const std::string& line) {
  reporter_.Report(line);
  face_.ShowMessage(line);
  message_until_ = WallClock::now() + kMessageTime;
}

void Run::ExpireMessage() {
  if (!message_until_ || WallClock::now() < *message_until_) return;
  face_.ShowMessage("");
  message_until_.reset();
}

void Run::LoseFace(const std::string& reason) {
  lost_ = reason;
  throw ProgramExit{kExitDisplayLost};
}

std::optional<MusicView> Run::MusicNow() const {
  if (!music_) return std::nullopt;
  return music_->View();
}

std::unique_ptr<AudioStream> Run::OpenAudio(const AudioFormat& format, AudioSource& source) {
  music_format_ = format;
  Result<std::unique_ptr<Speaker>> speaker = face_.OpenSpeaker(format);
  if (!speaker) {
    Say("no sound device (" + speaker.failure().reason + "); the music goes on silently");
    return std::make_unique<Music>(*this, format, source, nullptr);
  }
  music_has_speaker_ = *speaker != nullptr;
  return std::make_unique<Music>(*this, format, source, std::move(*speaker));
}

void Run::EndHopelessWait(const Pc& pc) {
  const std::optional<std::int64_t> since_ns = pc.waiting_for_key_since_ns();
  if (!since_ns || last_retrace_ns_ - *since_ns < kHopelessKeyWaitNs) return;
  reporter_.Report("the key script ran out and the program has waited for a key since " +
                   SecondsText(*since_ns) + " s; ended at " + SecondsText(last_retrace_ns_) +
                   " s of virtual time (give more --keys, or --stop-after)");
  throw ProgramExit{kExitKeysRanOut};
}

// The last screen stays up until a key, the close button, a signal, or the moment --stop-after
// names passes in wall time.
void Run::KeepFinalScreen(const Pc& pc) {
  std::optional<WallClock::time_point> deadline;
  if (stop_after_ns_) {
    deadline = pacer_.wall_at_zero().value_or(WallClock::now()) + std::chrono::nanoseconds(*stop_after_ns_);
  }
  redraw_ = true;
  Present(pc);
  for (;;) {
    if (CaughtSignal() || (deadline && WallClock::now() >= *deadline)) return;
    face_.WaitForInput(kDismissalPollNs);
    const FaceInput input = face_.Poll();
    if (input.gone) {
      lost_ = input.gone;
      return;
    }
    for (const HostAction action : input.actions) {
      if (action == HostAction::Interrupt || action == HostAction::Close) return;
      if (action == HostAction::Screenshot || action == HostAction::Record || action == HostAction::Fullscreen) {
        HostKey(action, pc.vga());
      }
    }
    if (input.pressed || !input.keys.empty()) return;
    Present(pc);
  }
}

int Run::Finish(const Pc& pc, int status) {
  if (options_.inspect) UpdateInspection(pc);  // for the shots of the end
  captures_->Finish(pc);
  if (!options_.save_keys_file.empty()) {
    const KeyLog::Header header{options_.program_version, options_.time_of_day_s,
                                std::string(MachineName(pc.clock().machine()))};
    if (Result<void> saved = key_log_.Save(options_.save_keys_file, header, pc.clock().now_ns()); !saved) {
      reporter_.Fail("cannot write the keys to " + options_.save_keys_file + ": " + saved.failure().reason);
    }
  }
  if (!lost_ && status == kExitNormal && !ended_by_user_ && face_.watched() && face_.keeps_final_screen() &&
      !reporter_.failed()) {
    KeepFinalScreen(pc);
  }
  if (lost_) {
    const std::vector<std::string>& kept = captures_->kept();
    reporter_.Report("the display went away (" + *lost_ + ") at " + SecondsText(pc.clock().now_ns()) +
                     " s of the run; " + (kept.empty() ? "no file was being written" : "kept " + Listed(kept)));
  } else {
    face_.Leave(pc.vga());
  }
  PrintFinalScreen(pc.vga());
  // A signal outranks what the run was doing when it came, and a failure told during the run
  // outranks an end that would otherwise look like success.
  if (const std::optional<int> signal = CaughtSignal()) return SignalStatus(*signal);
  if (reporter_.failed()) return kExitPlatformFailure;
  return status;
}

// What stays behind at exit: the final text screen on standard output, the way it stayed on the
// DOS console, coloured on a terminal; nothing in graphics mode, whose text is not on show.
void Run::PrintFinalScreen(const vga::Vga& vga) {
  if (vga.mode() != vga::VideoMode::Text) return;
  if (standard_output_) {
    reporter_.Report("the final screen is not printed: standard output carries " + *standard_output_);
    return;
  }
  if (Result<void> written = WriteStandardOutput(capture::TerminalText(vga, isatty(STDOUT_FILENO) == 1)); !written) {
    reporter_.Fail("the final screen: " + written.failure().reason);
  }
}

}  // namespace platform::hosts

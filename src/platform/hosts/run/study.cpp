// SPDX-License-Identifier: GPL-2.0-or-later
// The study controls of a run: pause, step, speed, seek by replay, volume. A seek forward runs
// on unseen; a seek back starts the demo again on a fresh PC with the keys it was given, and
// the run replays it unseen, captures and all, to the exact retrace: every run is the same for
// the same keys, so nothing needs saving on the way.
#include <cstdio>

#include "platform/hosts/run/inspector_lines.hpp"
#include "platform/hosts/run/run.hpp"
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

namespace {

constexpr std::int64_t kRetraceNs = kNsPerSecond / 70;
constexpr std::int64_t kHoldPollNs = 200'000'000;
constexpr int kVolumeStep = 10;

// "1:02.35"
std::string ClockText(std::int64_t ns) {
  char text[32];
  const long long centiseconds = ns / 10'000'000;
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", centiseconds / 6000, centiseconds / 100 % 60, centiseconds % 100);
  return text;
}

std::string SpeedText(double speed) {
  if (speed == 0) return "as fast as it goes";
  char text[16];
  if (speed < 1) {
    std::snprintf(text, sizeof text, "1/%dx", static_cast<int>(1 / speed));
  } else {
    std::snprintf(text, sizeof text, "%dx", static_cast<int>(speed));
  }
  return text;
}

// In a terminal each is Ctrl+A, then the key without Ctrl.
constexpr const char* kControls =
    "Ctrl+Space pause, resume\n"
    "Ctrl+. Ctrl+, a retrace on, back\n"
    "Ctrl+[ Ctrl+] half, twice the speed\n"
    "Ctrl+Backspace normal speed\n"
    "Ctrl+Left Ctrl+Right 10 s back, on\n"
    "Ctrl+Down Ctrl+Up 60 s back, on\n"
    "Ctrl+Home the start  Ctrl+PgUp Ctrl+PgDn a part\n"
    "Ctrl+O inspector\n"
    "Ctrl+- Ctrl+= Ctrl+M volume, mute\n"
    "Ctrl+F5 screenshot  Ctrl+F7 record";

}  // namespace

std::string Run::StateText() const {
  const std::string at = ClockText(last_retrace_ns_);
  if (paused_) return "paused at " + at;
  const double speed = kSpeeds[speed_step_];
  std::string text = SpeedText(speed) + " at " + at;
  if (!StretchedMusic::Stretches(speed)) {
    text += "; the music is muted: kept at its pitch beyond 1/2x to 2x, it would be garbled";
  } else if (speed_step_ != kNormalSpeedStep) {
    text += "; the music is stretched to keep its pitch";
  }
  return text;
}

void Run::Study(HostAction action, Pc& pc) {
  const std::int64_t now_ns = pc.clock().now_ns();
  if (action != HostAction::Help && action != HostAction::Inspector && action != HostAction::VolumeDown &&
      action != HostAction::VolumeUp) {
    ClearStretchedMusic();
  }
  switch (action) {
    case HostAction::Pause:
      paused_ = !paused_;
      pacer_.SetSpeed(kSpeeds[speed_step_]);
      Say(StateText());
      break;
    case HostAction::StepForward:
      if (paused_) {
        stepping_ = true;
      } else {
        paused_ = true;
        Say(StateText());
      }
      break;
    case HostAction::StepBack:
      paused_ = true;
      // Lands on the retrace before this one.
      SeekTo(std::max<std::int64_t>(now_ns - 2 * kRetraceNs, 0), now_ns);
      break;
    case HostAction::Slower: ChangeSpeed(-1); break;
    case HostAction::Faster: ChangeSpeed(+1); break;
    case HostAction::NormalSpeed: ChangeSpeed(kNormalSpeedStep - speed_step_); break;
    case HostAction::Back10: SeekTo(std::max<std::int64_t>(now_ns - 10 * kNsPerSecond, 0), now_ns); break;
    case HostAction::Forward10: SeekTo(now_ns + 10 * kNsPerSecond, now_ns); break;
    case HostAction::Back60: SeekTo(std::max<std::int64_t>(now_ns - 60 * kNsPerSecond, 0), now_ns); break;
    case HostAction::Forward60: SeekTo(now_ns + 60 * kNsPerSecond, now_ns); break;
    case HostAction::ToStart: SeekTo(0, now_ns); break;
    case HostAction::PreviousPart: SeekPart(-1, pc); break;
    case HostAction::NextPart: SeekPart(+1, pc); break;
    case HostAction::Help:
      // Shown longer than a message, and not a line for standard error: nothing happened.
      face_.ShowMessage(kControls);
      message_until_ = WallClock::now() + std::chrono::seconds(8);
      break;
    case HostAction::Inspector:
      inspecting_ = !inspecting_;
      if (!inspecting_) face_.ShowInspection(nullptr);
      break;
    case HostAction::VolumeDown:
    case HostAction::VolumeUp:
      volume_percent_ = std::clamp(volume_percent_ + (action == HostAction::VolumeUp ? kVolumeStep : -kVolumeStep), 0, 100);
      muted_ = false;
      Say("volume " + std::to_string(volume_percent_) + "% (the captures keep the music as it is)");
      break;
    case HostAction::Mute:
      muted_ = !muted_;
      Say(muted_ ? "muted (the captures keep the music)" : "volume " + std::to_string(volume_percent_) + "%");
      break;
    default: break;
  }
}

void Run::ChangeSpeed(int step) {
  speed_step_ = std::clamp(speed_step_ + step, 0, static_cast<int>(kSpeeds.size()) - 1);
  pacer_.SetSpeed(kSpeeds[speed_step_]);
  last_present_wall_.reset();
  Say(StateText());
}

// Shows the first retrace after `to_ns`.
void Run::SeekTo(std::int64_t to_ns, std::int64_t now_ns) {
  const std::int64_t landing_ns = (to_ns * 70 / kNsPerSecond + 1) * kNsPerSecond / 70;
  if (to_ns >= now_ns) {
    seek_to_ns_ = to_ns;
    Say("to " + ClockText(landing_ns));
    return;
  }
  if (standard_output_) {
    Say("no seek back while standard output carries " + *standard_output_ + ": it cannot be written again");
    return;
  }
  if (captures_->recording()) {
    const Result<std::string> stopped = captures_->StopRecording();
    Say(stopped ? "saved " + *stopped : stopped.failure().reason);
    face_.ShowRecording(false);
  }
  // What was typed after the moment sought is undone with the rest of that future.
  key_log_.ForgetAfter(to_ns);
  Say((paused_ ? "paused at " : "back to ") + ClockText(landing_ns));
  throw Rewind{to_ns};
}

// As a timeline asks: lands on retrace `retrace`, the first after the moment SeekTo is given.
void Run::SeekToRetrace(std::int64_t retrace, const Pc& pc) {
  if (retrace == pc.retraces()) return;
  const std::int64_t to_ns = retrace <= 1 ? 0 : ((retrace - 1) * kNsPerSecond + 69) / 70;
  SeekTo(to_ns, pc.clock().now_ns());
}

void Run::NotePart(const Pc& pc) {
  // A replay comes again to the parts it kept: only one past the last of them is new.
  if (!parts_.empty() && last_retrace_ns_ <= parts_.back().from_ns) return;
  if (parts_.empty() || parts_.back().name != pc.part().name) parts_.push_back({pc.part().name, last_retrace_ns_});
}

// Back: to the start of this part, or of the one before when this one has only just begun.
// On: to the next part as the run came to it before, or on until it comes, typing what the
// part waits for ("q" in the scene).
void Run::SeekPart(int direction, Pc& pc) {
  const std::int64_t now_ns = last_retrace_ns_;
  std::size_t current = 0;
  while (current + 1 < parts_.size() && parts_[current + 1].from_ns <= now_ns) ++current;
  if (direction < 0) {
    if (current > 0 && now_ns - parts_[current].from_ns < kNsPerSecond) --current;
    Say("back to " + parts_[current].name);
    return SeekTo(std::max<std::int64_t>(parts_[current].from_ns - 1, 0), now_ns);
  }
  if (current + 1 < parts_.size()) {
    Say("on to " + parts_[current + 1].name);
    return SeekTo(parts_[current + 1].from_ns - 1, now_ns);
  }
  const Pc::Part& part = pc.part();
  if (part.name == "the set-up questions") {
    Say("the set-up goes on once its questions are answered");
    return;
  }
  if (!part.keys_onward.empty()) {
    if (const Result<KeyScript> keys = KeyScript::Parse(part.keys_onward)) {
      for (const ScriptedKey& key : keys->keys()) {
        pc.keyboard().Press(key.key);
        key_log_.Typed(now_ns, key.key);
      }
    }
  }
  Say(part.keys_onward.empty() ? "on past " + part.name : "typed " + part.keys_onward + " to go on past " + part.name);
  seek_past_part_ = part.name;
}

void Run::Replay(std::int64_t to_ns) {
  // The captures start again with the demo: the replay writes them up to the moment sought,
  // so that they hold the run as it stands, as the same keys run straight through would.
  captures_.reset();
  captures_.emplace(options_, reporter_);
  if (options_.inspect) captures_->DrawInspector(&inspection_);
  if (Result<void> opened = captures_->Open(); !opened) reporter_.Fail(opened.failure().reason);
  last_retrace_ns_ = 0;
  std::erase_if(parts_, [to_ns](const PartMark& part) { return part.from_ns > to_ns; });
  gate_ = PresentGate();
  shown_.reset();
  redraw_ = true;
  seek_to_ns_ = to_ns;
}

void Run::Inspect(const Pc& pc) {
  // With --inspect the captures' inspector was brought up to this retrace already: the face
  // shows the same.
  if (!options_.inspect) UpdateInspection(pc);
  face_.ShowInspection(&inspection_);
}

void Run::UpdateInspection(const Pc& pc) {
  const vga::Vga& vga = pc.vga();
  // Each line fits the graphics screen's 39 columns inside the box.
  const double speed = kSpeeds[speed_step_];
  inspection_.lines = {
      ClockText(last_retrace_ns_) + "  retrace " + std::to_string(pc.retraces()) + "  " +
          (paused_ ? std::string("paused") : speed == 0 ? std::string("fastest") : SpeedText(speed)),
      "CPU " + std::string(MachineName(pc.clock().machine())) + "  keys waiting " +
          std::to_string(pc.keyboard().size()) + (vga.mode() == vga::VideoMode::Text ? "  text" : "  graphics"),
      "part: " + (pc.part().name.empty() ? std::string("none yet") : pc.part().name),
      music_format_ ? "music " + std::to_string(music_format_->rate_hz) + " Hz " +
                          (music_format_->channels == 2 ? "stereo" : "mono") + (music_has_speaker_ && Heard() ? "" : ", not heard")
                    : std::string("no music"),
  };
  if (const std::optional<MusicView> music = MusicNow()) {
    for (std::string& line : MusicLines(*music)) inspection_.lines.push_back(std::move(line));
  }
  for (std::size_t i = 0; i < vga.dac().size(); ++i) inspection_.changed[i] = vga.dac()[i] != inspection_.dac[i];
  inspection_.dac = vga.dac();
}

void Run::Hold(Pc& pc) {
  stepping_ = false;  // this retrace was the step's
  Present(pc);
  while (paused_ && !stepping_ && !seek_to_ns_) {
    signals_.EndRunIfCaught();
    face_.WaitForInput(kHoldPollNs);
    TakeInput(pc);
    Present(pc);  // a face redraws only what changed, if anything did
  }
  pacer_.SetSpeed(kSpeeds[speed_step_]);  // the wall clock counts again from here
}

}  // namespace platform::hosts

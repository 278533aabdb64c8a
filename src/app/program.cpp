// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/program.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "flow/driver.hpp"
#include "sound/sound.hpp"
#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"
#include "platform/hosts/headless/headless_face.hpp"
#include "platform/hosts/run/run.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/hosts/web/web_face.hpp"
#else
#include "platform/hosts/sdl/window_face.hpp"
#include "platform/hosts/terminal/terminal_face.hpp"
#endif
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace app {

namespace {

// Rounds to the nearest nanosecond rather than cutting, so a product that floating point leaves a
// hair under a whole number does not lose one: 1.5 seconds gives 1500000000.
std::int64_t Nanoseconds(double seconds) {
  return std::llround(seconds * static_cast<double>(platform::kNsPerSecond));
}

// The time of day comes in as an argument because RunProgram has already settled it, and PlayDemo
// gives the same value to the PC.
platform::hosts::RunOptions RunOptionsOf(const Options& options, double time_of_day_s) {
  platform::hosts::RunOptions run;
  run.keys = options.keys;
  run.time_of_day_s = time_of_day_s;
  run.program_version = SL_VERSION_TEXT;
  for (const Screenshot& shot : options.screenshots) {
    // A screenshot without a time stays nullopt, which keeps it apart from one asked for at 0
    // seconds.
    run.screenshots.push_back(
        {shot.at_seconds ? std::optional(Nanoseconds(*shot.at_seconds)) : std::nullopt, shot.file,
         shot.format});
  }
  run.video_file = options.video_file;
  run.video_format = options.video_format;
  run.video_scale = options.video_scale;
  run.recording_format = options.record_format;
  run.wav_file = options.wav_file;
  // An unset stop or start leaves the field as RunOptions made it; a given 0 is still a value and
  // is passed on.
  if (options.stop_after_s) run.stop_after_ns = Nanoseconds(*options.stop_after_s);
  if (options.start_at_s) run.start_at_ns = Nanoseconds(*options.start_at_s);
  run.save_keys_file = options.save_keys_file;
  run.inspect = options.inspect;
  run.screenshot_stem = kProgramName;
  return run;
}

// The real local time of day, in seconds after midnight, as the BIOS clock would have it.
double LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Measured from the same whole second that was broken down above, so the two parts add up:
  // 13:30:15.25 gives 46800 + 1800 + 15 + 0.25 = 48615.25.
  const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

class StandardErrorReporter final : public platform::Reporter {
 public:
  void Report(const std::string& line) override { PrintFailure(line); }
};

// An option the face does not take ends the program as a bad command line, before the face opens.
void RefuseOptionsNotFor(const Options& options, HostKind host, bool chosen_by_default = false) {
  if (const std::optional<std::string> refusal = RefusedOnHost(options, host, chosen_by_default)) {
    PrintFailure(*refusal + " (try --help)");
    // RunProgram catches this and returns the status without printing again, since the reason is
    // already out.
    throw platform::ProgramExit{platform::kExitBadCommandLine};
  }
}

// Headless is tested first, so it wins over whatever the display setting says. Each branch checks
// the options against its host before opening it; a face that fails to open comes back as a failed
// Result for RunProgram to report.
platform::Result<std::unique_ptr<platform::hosts::Face>> MakeFace(const Options& options,
                                                                  platform::Reporter& reporter) {
  using platform::hosts::Face;
#ifdef __EMSCRIPTEN__
  static_cast<void>(reporter);
  // In the page a flat-out run still lets the page breathe; any other is the page itself.
  RefuseOptionsNotFor(options, options.headless ? HostKind::Headless : HostKind::Page);
  return options.headless ? platform::hosts::OpenYieldingHeadlessFace() : platform::hosts::OpenPageFace();
#else
  if (options.headless) {
    RefuseOptionsNotFor(options, HostKind::Headless);
    return std::unique_ptr<Face>(std::make_unique<platform::hosts::HeadlessFace>());
  }
  if (options.display == Display::Terminal) {
    RefuseOptionsNotFor(options, HostKind::Terminal);
    return platform::hosts::OpenTerminalFace();
  }
  RefuseOptionsNotFor(options, HostKind::Window, options.display == Display::Automatic);
  auto window = platform::hosts::OpenWindowFace({options.fullscreen, options.scale}, reporter);
  // No display (over SSH, on a console): the terminal, when standard output is one.
  if (!window && options.display == Display::Automatic && !platform::hosts::TerminalUnusable()) {
    // Options that passed for the window are checked again here, because the terminal may not take
    // them.
    RefuseOptionsNotFor(options, HostKind::Terminal, true);
    return platform::hosts::OpenTerminalFace();
  }
  // Also reached with a failed window, when the window was asked for by name or the terminal is
  // unusable; the window's own failure is then the one reported.
  return window;
#endif
}

}  // namespace

void PrintFailure(const std::string& line) {
  // The line is passed as an argument, not as the format, so a percent sign in a file name prints
  // as it is.
  std::fprintf(stderr, "%s: %s\n", kProgramName, line.c_str());
}

// Opens the face, then the run on it, then plays the demo, and returns at the first step that
// fails. The reporter, face and run are declared in that order so that they are destroyed in
// reverse: the run goes before the face it was opened on.
int RunProgram(const Options& options) {
  for (const std::string& warning : options.keys.crowded()) PrintFailure(warning);
  StandardErrorReporter reporter;
  // Only a placeholder, so that the variable outlives the try block; MakeFace replaces it or the
  // catch returns.
  platform::Result<std::unique_ptr<platform::hosts::Face>> face = platform::Failure{};
  try {
    face = MakeFace(options, reporter);
  } catch (const platform::ProgramExit& refused) {
    return refused.status;
  }
  if (!face) {
    PrintFailure(face.failure().reason);
    return platform::kExitPlatformFailure;
  }
  // The given time wins, then the saved one, then the clock. It is settled once, so a replay after
  // a seek starts at the same time of day as the first pass.
  const double time_of_day_s = options.time_of_day_s.value_or(options.saved_time_of_day_s.value_or(LocalTimeOfDay()));
  platform::Result<std::unique_ptr<platform::hosts::Run>> opened =
      platform::hosts::Run::Open(**face, RunOptionsOf(options, time_of_day_s), reporter);
  if (!opened) {
    PrintFailure(opened.failure().reason);
    return platform::kExitPlatformFailure;
  }
  return PlayDemo(**opened, options.data_folder, time_of_day_s);
}

int PlayDemo(platform::hosts::Run& run, const std::filesystem::path& data_folder, double time_of_day_s) {
  // A seek back starts the demo again on a fresh PC, the run replaying it up to the moment.
  for (;;) {
    platform::Pc pc(run, data_folder, run.Keys(), time_of_day_s);
    int status = platform::kExitNormal;
    // Declared outside the try so that its unread driver file can still be asked for after the
    // demo has ended or thrown.
    std::optional<platform::soundkit::SoundKit> kit;
    try {
      kit.emplace(run, pc.disk());
      status = flow::RunDemo(pc, *kit);
    } catch (const platform::hosts::Rewind& rewind) {
      // The kit was built on this run and this PC's disk, so it goes before the run is set to
      // replay; the PC itself goes at the continue, and the next pass builds both anew.
      kit.reset();
      run.Replay(rewind.to_ns);
      continue;
    } catch (const platform::ProgramExit& exit) {
      status = exit.status;
    } catch (const std::exception& failure) {
      PrintFailure(failure.what());
      status = platform::kExitPlatformFailure;
    }
    // The kit is empty if building it threw. Otherwise the unread file is reported whatever the
    // status, even after a normal end.
    if (kit && kit->unread_driver_file()) {
      const platform::soundkit::UnreadDriverFile& unread = *kit->unread_driver_file();
      std::error_code error;
      const std::filesystem::path folder = std::filesystem::absolute(data_folder, error);
      // If the absolute path cannot be worked out, the message shows the folder as it was given.
      const std::string where = " in the data folder " + (error ? data_folder : folder).string();
      PrintFailure(unread.missing
                       ? "no card driver file " + unread.file + where + " (see --data-dir)"
                       : "cannot read the card driver file " + unread.file + where + ": " +
                             unread.reason);
    }
    if (status == platform::kExitPlatformFailure) {
      if (const std::optional<std::string> refusal = pc.disk().Refusal(sound::kMusicModuleFile)) {
        PrintFailure(std::string("cannot open or create the tune ") + std::string(sound::kMusicModuleFile) +
                     " in the data folder " + data_folder.string() + ": " + *refusal +
                     "; the demo ended there, and its captures hold the run to that moment");
      }
    }
    // The kit goes before the run's end: its stream closes (the music stops) first.
    kit.reset();
    // The PC is still alive here, as Finish needs it, and what Finish returns, not the bare
    // status, is the program's exit status.
    return run.Finish(pc, status);
  }
}

}  // namespace app

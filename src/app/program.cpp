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

std::int64_t Nanoseconds(double seconds) {
  return std::llround(seconds * static_cast<double>(platform::kNsPerSecond));
}

platform::hosts::RunOptions RunOptionsOf(const Options& options) {
  platform::hosts::RunOptions run;
  for (const Screenshot& shot : options.screenshots) {
    run.screenshots.push_back(
        {shot.at_seconds ? std::optional(Nanoseconds(*shot.at_seconds)) : std::nullopt, shot.file,
         shot.format});
  }
  run.video_file = options.video_file;
  run.video_scale = options.video_scale;
  run.recording_format = options.record_format;
  run.wav_file = options.wav_file;
  if (options.stop_after_s) run.stop_after_ns = Nanoseconds(*options.stop_after_s);
  run.screenshot_stem = kProgramName;
  return run;
}

// The real local time of day, in seconds after midnight, as the BIOS clock would have it.
double LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

class StandardErrorReporter final : public platform::Reporter {
 public:
  void Report(const std::string& line) override { PrintFailure(line); }
};

template <typename ChosenFace>
platform::Result<std::unique_ptr<platform::hosts::Face>> Opened(platform::Result<std::unique_ptr<ChosenFace>> face) {
  if (!face) return face.failure();
  return std::unique_ptr<platform::hosts::Face>(std::move(*face));
}

platform::Result<std::unique_ptr<platform::hosts::Face>> MakeFace(const Options& options,
                                                                  platform::Reporter& reporter) {
  using platform::hosts::Face;
#ifdef __EMSCRIPTEN__
  static_cast<void>(reporter);
  // In the page a flat-out run still lets the page breathe; any other is the page itself.
  if (options.headless) return std::unique_ptr<Face>(std::make_unique<platform::hosts::YieldingHeadlessFace>());
  return std::unique_ptr<Face>(std::make_unique<platform::hosts::WebFace>());
#else
  using platform::hosts::TerminalFace;
  if (options.headless) return std::unique_ptr<Face>(std::make_unique<platform::hosts::HeadlessFace>());
  if (options.display == Display::Terminal) return Opened(TerminalFace::Open());
  auto window = Opened(platform::hosts::WindowFace::Open({options.fullscreen, options.scale}, reporter));
  // No display (over SSH, on a console): the terminal, when standard output is one.
  if (!window && options.display == Display::Automatic && !TerminalFace::Unusable()) {
    return Opened(TerminalFace::Open());
  }
  return window;
#endif
}

}  // namespace

void PrintFailure(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, line.c_str());
}

int RunProgram(const Options& options) {
  for (const std::string& warning : options.keys.crowded()) PrintFailure(warning);
  StandardErrorReporter reporter;
  platform::Result<std::unique_ptr<platform::hosts::Face>> face = MakeFace(options, reporter);
  if (!face) {
    PrintFailure(face.failure().reason);
    return platform::kExitPlatformFailure;
  }
  platform::Result<std::unique_ptr<platform::hosts::Run>> opened =
      platform::hosts::Run::Open(**face, RunOptionsOf(options), reporter);
  if (!opened) {
    PrintFailure(opened.failure().reason);
    return platform::kExitPlatformFailure;
  }
  platform::hosts::Run& run = **opened;
  platform::Pc pc(run, options.data_folder, options.keys, options.time_of_day_s.value_or(LocalTimeOfDay()));
  int status = platform::kExitNormal;
  std::optional<platform::soundkit::SoundKit> kit;
  try {
    kit.emplace(run, pc.disk());
    status = flow::RunDemo(pc, *kit);
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& failure) {
    PrintFailure(failure.what());
    status = platform::kExitPlatformFailure;
  }
  if (kit && !kit->missing_driver_file().empty()) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(options.data_folder, error);
    PrintFailure("no card driver file " + kit->missing_driver_file() + " in the data folder " +
                 (error ? options.data_folder : folder).string() + " (see --data-dir)");
  }
  // The kit goes before the run's end: its stream closes (the music stops) first.
  kit.reset();
  return run.Finish(pc, status);
}

}  // namespace app

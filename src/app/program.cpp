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
#include "platform/hosts/headless/headless_host.hpp"
#include "platform/hosts/signals.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/hosts/web/web_host.hpp"
#else
#include "platform/hosts/sdl/sdl_host.hpp"
#include "platform/hosts/terminal/terminal_host.hpp"
#endif
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace app {

namespace {

std::int64_t Nanoseconds(double seconds) {
  return std::llround(seconds * static_cast<double>(platform::kNsPerSecond));
}

platform::hosts::HostOptions HostOptionsOf(const Options& options) {
  platform::hosts::HostOptions host;
  for (const Screenshot& shot : options.screenshots) {
    host.screenshots.push_back(
        {shot.at_seconds ? std::optional(Nanoseconds(*shot.at_seconds)) : std::nullopt, shot.file,
         shot.format});
  }
  host.video_file = options.video_file;
  host.video_scale = options.video_scale;
  host.recording_format = options.record_format;
  host.wav_file = options.wav_file;
  if (options.stop_after_s) host.stop_after_ns = Nanoseconds(*options.stop_after_s);
  host.fullscreen = options.fullscreen;
  host.scale = options.scale;
  host.screenshot_stem = kProgramName;
  return host;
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

template <typename ChosenHost>
platform::Result<std::unique_ptr<platform::Host>> Opened(platform::Result<std::unique_ptr<ChosenHost>> host) {
  if (!host) return host.failure();
  return std::unique_ptr<platform::Host>(std::move(*host));
}

platform::Result<std::unique_ptr<platform::Host>> MakeHost(const Options& options,
                                                           platform::Reporter& reporter) {
#ifdef __EMSCRIPTEN__
  // In the page a flat-out run still lets the page breathe; any other is the page itself.
  if (options.headless) {
    platform::Result<std::unique_ptr<platform::Host>> headless =
        Opened(platform::hosts::HeadlessHost::Open(HostOptionsOf(options), reporter));
    if (!headless) return headless;
    return std::unique_ptr<platform::Host>(
        std::make_unique<platform::hosts::YieldingHost>(std::move(*headless)));
  }
  return Opened(platform::hosts::WebHost::Open(HostOptionsOf(options), reporter));
#else
  using platform::hosts::TerminalHost;
  if (options.headless) return Opened(platform::hosts::HeadlessHost::Open(HostOptionsOf(options), reporter));
  if (options.display == Display::Terminal) return Opened(TerminalHost::Open(HostOptionsOf(options), reporter));
  auto window = Opened(platform::hosts::SdlHost::Open(HostOptionsOf(options), reporter));
  // No display (over SSH, on a console): the terminal, when standard output is one.
  if (!window && options.display == Display::Automatic && !TerminalHost::Unusable()) {
    return Opened(TerminalHost::Open(HostOptionsOf(options), reporter));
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
  platform::Result<std::unique_ptr<platform::Host>> opened = MakeHost(options, reporter);
  if (!opened) {
    PrintFailure(opened.failure().reason);
    return platform::kExitPlatformFailure;
  }
  platform::Host& host = **opened;
  platform::Pc pc(host, options.data_folder, options.keys, options.time_of_day_s.value_or(LocalTimeOfDay()));
  int status = platform::kExitNormal;
  std::optional<platform::soundkit::SoundKit> kit;
  try {
    kit.emplace(host, pc.disk());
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
  // The kit goes before the host's last act: its stream closes (the music stops) first.
  kit.reset();
  host.Finish(pc, status);
  // A signal outranks what the run was doing when it came, and a failure told during the run
  // outranks an end that would otherwise look like success.
  if (const std::optional<int> signal = platform::hosts::CaughtSignal()) {
    return platform::hosts::SignalStatus(*signal);
  }
  if (reporter.failed()) return platform::kExitPlatformFailure;
  return status;
}

}  // namespace app

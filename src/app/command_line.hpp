// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The command line: which host, scripted keys, captures and safety nets.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/option_table.hpp"
#include "platform/capture/video_format.hpp"
#include "platform/hosts/run/run_options.hpp"
#include "platform/key_script.hpp"

namespace app {

using platform::hosts::ShotFormat;

struct Screenshot {
  std::optional<double> at_seconds;  // nullopt = at the end of the run
  std::string file;
  ShotFormat format = ShotFormat::Png;  // from the file's ending; --text-dump is always text
};

// Where the demo is shown when not headless: the window, falling back to the terminal when no
// display opens and standard output is one; or the one asked for.
enum class Display { Automatic, Window, Terminal };

struct Options {
  bool headless = false;
  Display display = Display::Automatic;  // the last of --headless, --window, --terminal wins
  platform::KeyScript keys;
  std::vector<Screenshot> screenshots;  // --text-dump adds one at the end
  std::string video_file;  // its ending says the format, else video_format
  std::optional<platform::capture::VideoFormat> video_format;  // --video-format
  int video_scale = 1;
  platform::capture::VideoFormat record_format = platform::capture::VideoFormat::Mkv;  // Ctrl+F7's
  std::string wav_file;
  std::optional<double> time_of_day_s;
  std::optional<double> saved_time_of_day_s;  // from a key script saved with --save-keys
  std::optional<double> start_at_s;
  std::string save_keys_file;
  bool inspect = false;  // --inspect
  std::optional<double> stop_after_s;
  bool fullscreen = false;
  int scale = 0;  // 0 = choose from the desktop
  std::optional<std::filesystem::path> data_dir;  // --data-dir, as given
  std::filesystem::path data_folder = ".";  // the card driver files and the tune, once found
  std::vector<std::string_view> given;  // the options named, in order, as the table spells them
};

struct ShowHelp {};
struct ShowVersion {};
struct BadCommandLine {
  std::string message;  // one line
};

using ParseResult = std::variant<Options, ShowHelp, ShowVersion, BadCommandLine>;
ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();

// Why the options cannot run on the host picked for them (`chosen_by_default`: no host was
// asked for), as one line naming the option and the host that takes it; nullopt when they can.
std::optional<std::string> RefusedOnHost(const Options& options, HostKind chosen, bool chosen_by_default);

}  // namespace app

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "app/data_folder.hpp"
#include "platform/capture/video_format.hpp"
#include "platform/capture/video_picture.hpp"
#include "platform/clock.hpp"
#include "platform/decimal.hpp"

namespace app {

namespace {

// Bounds --scale only; --video-scale has its own limit in the capture code.
constexpr int kLargestScale = 16;

// For limits in messages: %.15g prints a whole number such as 3600 without a decimal point or
// trailing zeros.
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// A decimal number, as "2.5" or "1e3"; nothing else in the text.
std::optional<double> Number(std::string_view text) {
  const std::optional<double> value = platform::ParseDecimal(text, platform::DecimalForm::WithExponent);
  // NaN has to be refused here: it compares false with both bounds, so it would slip through the
  // range test in Seconds.
  if (!value || std::isnan(*value)) return std::nullopt;
  return value;
}

// Thrown by the readers and the helpers below and caught in ParseCommandLine, which hands the
// message on as a BadCommandLine. The message is shown as it stands, so it has to name the option
// itself.
struct BadValue {
  std::string message;
};

// Seconds from 0 to `largest` (up to but not including it when `below`), or BadValue saying
// whether the text is no number or a number out of range.
double Seconds(const std::string& name, std::string_view text, double largest, bool below = false) {
  const std::optional<double> value = Number(text);
  if (!value) throw BadValue{name + ": '" + std::string(text) + "' is not a number of seconds"};
  // With `below` the limit itself is refused too, so a time of day can come close to a full day
  // but not equal it.
  if (*value < 0 || *value > largest || (below && *value == largest)) {
    throw BadValue{name + ": '" + std::string(text) + "' is out of range: it takes seconds from 0 " +
                   (below ? "to below " : "to ") + Shown(largest)};
  }
  return *value;
}

// A whole number; one too large for an int reads as the largest (or smallest) int, so that it
// is told as out of range.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Tested before the overflow, because from_chars stops after the last digit even when the number
  // does not fit: "99999999999" reaches the end and becomes the largest int below, while
  // "99999999999x" is no number at all. "+5" and " 5" are refused here as well, since from_chars
  // takes neither a plus sign nor a leading blank.
  if (text.empty() || stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    return text[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  if (error != std::errc{}) return std::nullopt;
  return value;
}

// In any letter case, and not the whole of the text.
bool EndsWith(std::string_view text, std::string_view ending) {
  // Refuses a bare ".png", which has nothing before its ending, and keeps the subtraction below
  // from wrapping round on a shorter text.
  if (text.size() <= ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
    // The casts are needed because tolower is undefined for a negative char, which a byte of a
    // non-ASCII file name can be.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// The options that take a value; each reads it into `options` or throws BadValue.
using ValueReader = std::function<void(Options&, const std::string& name, const std::string& value)>;

void ReadKeys(Options& options, const std::string& name, const std::string& value) {
  platform::Result<platform::KeyScript> script = platform::KeyScript::Parse(value);
  // The parser's own reason is shown unchanged; the option's name is used only when the parser
  // gives none.
  if (!script) throw BadValue{script.failure().reason.empty() ? name + ": bad key script" : script.failure().reason};
  options.keys = std::move(*script);
}

void ReadScreenshot(Options& options, const std::string& name, const std::string& value) {
  // Splits at the first colon, so the file name may hold more of them: "2.5:a:b.png" is 2.5 s and
  // the file "a:b.png".
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) throw BadValue{name + " wants TIME:FILE, not '" + value + "'"};
  const std::string_view time = std::string_view(value).substr(0, colon);
  Screenshot shot;
  shot.file = value.substr(colon + 1);
  // "end" leaves at_seconds empty, which is how a picture of the final screen is marked;
  // ReadTextDump does the same. Unlike the file endings, the word must be in lower case.
  if (time != "end") {
    // Tried here first only for the sake of the message, which can then mention 'end'. Seconds
    // parses the text again and checks the range.
    if (!Number(time)) throw BadValue{name + ": '" + std::string(time) + "' is neither 'end' nor a number of seconds"};
    shot.at_seconds = Seconds(name, time, platform::kLatestMomentSeconds);
  }
  if (EndsWith(shot.file, ".png")) {
    shot.format = ShotFormat::Png;
  } else if (EndsWith(shot.file, ".txt")) {
    shot.format = ShotFormat::Text;
  } else {
    throw BadValue{name + ": the file must end in .png or .txt, not '" + shot.file + "'"};
  }
  options.screenshots.push_back(std::move(shot));
}

void ReadTextDump(Options& options, const std::string& name, const std::string& value) {
  if (value.empty()) throw BadValue{name + " needs a file name"};
  // Joins the same list as the screenshots, in the order given. The format is fixed as text, so
  // any file ending will do.
  options.screenshots.push_back({std::nullopt, value, ShotFormat::Text});
}

// The member pointer picks the option field to fill; ValueOptions binds it, which leaves the three
// parameters a ValueReader takes.
void ReadFile(std::string Options::*field, Options& options, const std::string& name,
              const std::string& value) {
  if (value.empty()) throw BadValue{name + " needs a file name"};
  options.*field = value;
}

void ReadVideo(Options& options, const std::string& name, const std::string& value) {
  // Standard output says no format: --video-format names it, or it is MKV.
  const bool standard_output = value == "-" || value == "/dev/stdout";
  // Only whether the ending is known matters here; the format found is not kept, just the file
  // name.
  if (!standard_output && !platform::capture::VideoFormatOfFile(value)) {
    throw BadValue{name + ": the file must end in " + std::string(platform::capture::kVideoEndings) +
                   ", not '" + value + "'"};
  }
  options.video_file = value;
}

void ReadVideoScale(Options& options, const std::string& name, const std::string& value) {
  const std::optional<int> scale = WholeNumber(value);
  if (!scale) throw BadValue{name + ": '" + value + "' is not a whole number"};
  // A number too large for an int arrives here as the largest int, so the user is told the range
  // and not that the text is no number.
  if (*scale < 1 || *scale > platform::capture::kLargestVideoScale) {
    throw BadValue{name + ": '" + value + "' is out of range: it takes a whole number from 1 to " +
                   std::to_string(platform::capture::kLargestVideoScale)};
  }
  options.video_scale = *scale;
}

void ReadRecordFormat(Options& options, const std::string& name, const std::string& value) {
  const std::optional<platform::capture::VideoFormat> format = platform::capture::RecordingFormatNamed(value);
  if (!format) throw BadValue{name + ": '" + value + "' is none of mp4, webm, mkv"};
  options.record_format = *format;
}

void ReadDataDir(Options& options, const std::string& name, const std::string& value) {
  if (value.empty()) throw BadValue{name + " needs a folder"};
  options.data_dir = value;
}

void ReadTimeOfDay(Options& options, const std::string& name, const std::string& value) {
  // The final `true` shuts out the full day itself, which would be midnight again.
  options.time_of_day_s = Seconds(name, value, platform::kSecondsPerDay, true);
}

void ReadStopAfter(Options& options, const std::string& name, const std::string& value) {
  options.stop_after_s = Seconds(name, value, platform::kLatestMomentSeconds);
}

void ReadScale(Options& options, const std::string& name, const std::string& value) {
  const std::optional<int> scale = WholeNumber(value);
  if (!scale) throw BadValue{name + ": '" + value + "' is not a whole number"};
  if (*scale < 1 || *scale > kLargestScale) {
    throw BadValue{name + ": '" + value + "' is out of range: it takes a whole number from 1 to " +
                   std::to_string(kLargestScale)};
  }
  options.scale = *scale;
}

const std::map<std::string, ValueReader, std::less<>>& ValueOptions() {
  using std::placeholders::_1, std::placeholders::_2, std::placeholders::_3;
  // Built once, on the first call. Every call returns this same map, which is what lets
  // ParseCommandLine compare an iterator from one call with end() from another. A new option that
  // takes a value needs an entry here and a line in HelpText.
  static const std::map<std::string, ValueReader, std::less<>> readers = {
      {"--keys", ReadKeys},
      {"--screenshot", ReadScreenshot},
      {"--text-dump", ReadTextDump},
      {"--video", ReadVideo},
      {"--video-scale", ReadVideoScale},
      {"--record-format", ReadRecordFormat},
      {"--wav", std::bind(ReadFile, &Options::wav_file, _1, _2, _3)},
      {"--time-of-day", ReadTimeOfDay},
      {"--stop-after", ReadStopAfter},
      {"--scale", ReadScale},
      {"--data-dir", ReadDataDir},
  };
  return readers;
}

// The options that take no value.
bool IsFlag(std::string_view name) {
  // Plain flags are dealt with before this is asked, so it matters only for a flag written with a
  // value, as "--window=1". A flag missing from this list would then be reported as an unknown
  // option.
  return name == "--help" || name == "-h" || name == "--version" || name == "--headless" ||
         name == "--window" || name == "--terminal" || name == "--fullscreen";
}

// Those that may be given more than once; any other value given twice is a mistake.
bool IsRepeatable(std::string_view name) { return name == "--screenshot" || name == "--text-dump"; }

}  // namespace

// Goes through the arguments from left to right and stops at the first mistake or request for
// help. So "--help --scale x" shows the help, while "--scale x --help" reports the bad scale. The
// options are filled in a local object, and nothing half read gets out when a reader throws.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  // Holds the names of options that take a value; flags are not entered, so repeating one is no
  // mistake.
  std::set<std::string, std::less<>> given;
  bool options_ended = false;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // No argument is accepted after "--", not even a second "--", because the program takes no
      // operands.
      if (options_ended) throw BadValue{"unexpected argument '" + arg + "'"};
      if (arg == "--") {
        options_ended = true;
        continue;
      }
      if (arg == "--help" || arg == "-h") return ShowHelp{};
      if (arg == "--version") return ShowVersion{};
      // Each of the three sets both fields, so the last one given wins: "--headless --window"
      // leaves headless false and asks for a window.
      if (arg == "--headless" || arg == "--window" || arg == "--terminal") {
        options.headless = arg == "--headless";
        options.display = arg == "--window"     ? Display::Window
                          : arg == "--terminal" ? Display::Terminal
                                                : Display::Automatic;
        continue;
      }
      if (arg == "--fullscreen") {
        options.fullscreen = true;
        continue;
      }
      // --name VALUE or --name=VALUE
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      if (IsFlag(name)) throw BadValue{name + " takes no value"};
      const auto reader = ValueOptions().find(name);
      if (reader == ValueOptions().end()) {
        if (arg.starts_with("-")) throw BadValue{"unknown option '" + name + "'"};
        throw BadValue{"unexpected argument '" + arg + "'"};
      }
      // The insert comes first in the test so that every name is entered, repeatable or not.
      // "--scale 2 --scale=3" fails here, as both forms give the same name.
      if (!given.insert(name).second && !IsRepeatable(name)) {
        throw BadValue{name + " is given more than once"};
      }
      std::string value;
      if (equals != std::string::npos) {
        // "--wav=" gives an empty value, which is left for the reader to refuse.
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is the value whatever it looks like, and the loop then passes over it.
        // This lets "--video -" name standard output and "--stop-after -5" be told as out of
        // range, but it also means that "--wav --help" asks for a file called "--help".
        value = args[++i];
      } else {
        throw BadValue{name + " needs a value"};
      }
      // Readers for single values overwrite a field and those for screenshots append, which is why
      // only the latter may run twice.
      reader->second(options, name, value);
    }
  } catch (const BadValue& failure) {
    return BadCommandLine{failure.message};
  }
  return options;
}

std::string HelpText() {
  // Looked up with no folder given, so the help shows the places for this program on this machine.
  const DataFolderPlaces installed = InstalledPlaces(std::nullopt);
  // Three raw strings joined round the two folders. Everything between the delimiters is printed
  // as it stands, line breaks and indents included. Where the text reads "()" before a plus sign,
  // the first parenthesis is printed and the second closes the string. The ranges, defaults and
  // exit statuses are typed by hand, so a change to a limit such as kLargestVideoScale has to be
  // repeated here.
  return R"(Usage: silver-lagoon [OPTION]...
Silver Lagoon, a 1997 demo: set-up questions, an animated lagoon with music, credits.
With no options it runs in a window, as the original did, or in the terminal when there is
no display and standard output is a terminal.

  --headless            no window and no sound device; runs as fast as it can
  --window              in a window, or fail when no display opens
  --terminal            in the terminal: text in colour, graphics as sixel, kitty or half-block
                        pictures; Ctrl+C ends, Ctrl+Z suspends
  --keys SCRIPT         keys typed at virtual moments: blank-separated items, "+S" waits S
                        seconds after the previous item, any other item is one key: a single
                        character, Esc Enter Space Tab Backspace Up Down Left Right Home End
                        PgUp PgDn Ins Del F1..F12  (e.g. --keys "3 0 +5 q")
  --screenshot T:FILE   the screen at T seconds of virtual time (or T = end); FILE ends in
                        .png (an image) or .txt (the text screen); repeatable
  --text-dump FILE      the final text screen as text, like --screenshot end:FILE
  --video FILE          every frame (70 a second) with the music, by FILE's ending: .mp4
                        (H.264 + AAC, to share), .webm (VP9 + Opus, for the web), .mkv
                        (lossless H.264 + FLAC, to edit), .y4m (raw YUV4MPEG2, no sound)
  --video-scale N       the video is N times 640x480, scaled sharp (1 to 4, default 1)
  --record-format F     Ctrl+F7 in the window records mp4, webm or mkv (default mkv)
  --wav FILE            the music as mixed, 16-bit PCM
  --time-of-day S       the clock starts S seconds after midnight (default: now)
  --stop-after S        end after S seconds of virtual time, with exit status 3
  --fullscreen          start in fullscreen
  --scale N             the window is N times 640x480 (default: what fits, up to 2)
  --data-dir DIR        read the card driver files and the tune from DIR
  --help                this text
  --version             the version

Key names and file endings may be in any letter case; -- ends the options. The keyboard
holds 15 keys: a script typing more at one moment is warned of the keys dropped. A headless run
whose script is done while the demo waits 60 s for a key ends with status 4.

In the window: Alt+Enter toggles fullscreen, Ctrl+F5 saves a screenshot in the current
folder, Ctrl+F7 starts and stops recording a video there, Ctrl+C or the close button ends
the program.

The data folder (the six *.MSE card driver files and ORCHSTM.GDM) is the first of: the
--data-dir folder; the current folder, when it holds any of those files; the program's own
folder, when it holds any (a source build); the installed data folder, found from where the
program is ()" + installed.installed_relative.string() + R"( from its folder), else as configured
()" + installed.configured.string() + R"().

Exit status: 0 at the normal end (also after a sound start-up failure), 1 when the platform
fails (no display, no music file, an output that cannot be written or never came), 2 for a bad
command line, 3 for --stop-after, 4 when a headless run's keys ran out while the demo waits for
one, 128 + the signal after SIGINT, SIGTERM or SIGHUP.
)";
}

}  // namespace app

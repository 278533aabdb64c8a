// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/option_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/command_line.hpp"
#include "platform/capture/video_format.hpp"
#include "platform/capture/video_picture.hpp"
#include "platform/clock.hpp"
#include "platform/decimal.hpp"
#include "platform/standard_descriptors.hpp"

namespace app {

namespace {

using platform::capture::VideoFormat;

// In any letter case, and not the whole of the text.
bool EndsWithAnyCase(std::string_view text, std::string_view ending) {
  // The <= also turns away a text that is only the ending: ".png" by itself has no name before it.
  // It also keeps the subtraction below from wrapping.
  if (text.size() <= ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  // tail is exactly as long as ending, so one end is enough for the comparison. The casts matter
  // because tolower is undefined for a negative char, which bytes outside ASCII can be.
  return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// What ReadVideoFormat tries in turn. Its error message lists the same names by hand, so a new
// format must be added in both.
constexpr std::array kVideoFormats = {VideoFormat::Mp4, VideoFormat::WebM, VideoFormat::Mkv, VideoFormat::Y4m};

// The limit for --scale only; --video-scale takes its own from the capture code.
constexpr int kLargestScale = 16;

// %.15g leaves out trailing zeros, so 2.5 shows as "2.5" and a whole number without a point.
// Fifteen digits with sign, point and exponent fit well within the 32 characters.
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// A decimal number, as "2.5" or "1e3"; nothing else in the text.
std::optional<double> Number(std::string_view text) {
  const std::optional<double> value = platform::ParseDecimal(text, platform::DecimalForm::WithExponent);
  // NaN has to be stopped here: comparisons of order with it are false, so the range test in
  // Seconds would let it through.
  if (!value || std::isnan(*value)) return std::nullopt;
  return value;
}

// Seconds from 0 to `largest` (up to but not including it when `below`), or BadOption saying
// whether the text is no number or a number out of range.
double Seconds(const std::string& name, std::string_view text, double largest, bool below = false) {
  const std::optional<double> value = Number(text);
  if (!value) throw BadOption{name + ": '" + std::string(text) + "' is not a number of seconds"};
  // Both ends are allowed unless below is set, and then largest itself is refused too. Infinity
  // falls out here as larger than the limit.
  if (*value < 0 || *value > largest || (below && *value == largest)) {
    throw BadOption{name + ": '" + std::string(text) + "' is out of range: it takes seconds from 0 " +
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
  // Tested before the overflow case because from_chars moves past all the digits even when the
  // value does not fit. So "99999999999x" is no whole number, while "99999999999" goes on and
  // becomes the largest int. A leading '+' or blank is not taken either.
  if (text.empty() || stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    return text[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  if (error != std::errc{}) return std::nullopt;
  return value;
}

// The two messages depend on WholeNumber keeping "not a number" apart from "too large": "2.5" gets
// the first, and "0" or a number of twenty digits gets the second.
int Scale(const std::string& name, const std::string& value, int largest) {
  const std::optional<int> scale = WholeNumber(value);
  if (!scale) throw BadOption{name + ": '" + value + "' is not a whole number"};
  if (*scale < 1 || *scale > largest) {
    throw BadOption{name + ": '" + value + "' is out of range: it takes a whole number from 1 to " +
                    std::to_string(largest)};
  }
  return *scale;
}

// An empty name must be refused, because an empty string in Options stands for an option that was
// not given; CheckAcrossOptions reads video_file that way.
std::string FileName(const std::string& name, const std::string& value) {
  if (value.empty()) throw BadOption{name + " needs a file name"};
  return value;
}

// "@FILE" reads the script from a file, as --save-keys writes one: comment lines, and the time of
// day the run started with in "# time of day: S".
void ReadKeys(Options& options, const std::string& name, const std::string& value) {
  std::string text = value;
  if (value.starts_with('@')) {
    const std::string file = value.substr(1);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) throw BadOption{name + ": cannot read " + file + ": " + std::strerror(errno)};
    text.clear();
    char chunk[4096];
    // Reading stops once 1 << 24 bytes (16 MiB) are held, so a device or pipe without an end
    // cannot fill the memory. Whatever follows is not read.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0 && text.size() < (1u << 24);) text.append(chunk, got);
    std::fclose(in);
    constexpr std::string_view kTimeOfDay = "# time of day: ";
    // Has to happen before the comments are stripped below, since the time stands in one of them.
    // The first such line counts, and a value that is no number leaves saved_time_of_day_s empty
    // without an error.
    if (const std::size_t at = text.find(kTimeOfDay); at != std::string::npos) {
      // The length runs from the end of the label to the line break: "# time of day: 3600" gives
      // "3600". If the file ends without a line break, find returns npos, the length comes out
      // huge and substr cuts it at the end of the text.
      options.saved_time_of_day_s = Number(std::string_view(text).substr(at + kTimeOfDay.size(),
                                                                           text.find('\n', at) - at - kTimeOfDay.size()));
    }
    text = platform::KeyScript::WithoutComments(text);
  }
  platform::Result<platform::KeyScript> script = platform::KeyScript::Parse(text);
  // The parser's own reason is passed on as it stands; the option's name is used only when there
  // is none.
  if (!script) throw BadOption{script.failure().reason.empty() ? name + ": bad key script" : script.failure().reason};
  options.keys = std::move(*script);
}

void ReadScreenshot(Options& options, const std::string& name, const std::string& value) {
  // The first colon splits the value, so the file name may contain more of them: "2.5:a:b.png" is
  // the moment 2.5 and the file "a:b.png".
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) throw BadOption{name + " wants TIME:FILE, not '" + value + "'"};
  const std::string_view time = std::string_view(value).substr(0, colon);
  Screenshot shot;
  shot.file = value.substr(colon + 1);
  if (time != "end") {
    // Number is tried first only for the sake of the message, which can then mention 'end'.
    // Seconds reads the text again and checks the range. For "end", at_seconds stays empty, which
    // means the end of the run.
    if (!Number(time)) throw BadOption{name + ": '" + std::string(time) + "' is neither 'end' nor a number of seconds"};
    shot.at_seconds = Seconds(name, time, platform::kLatestMomentSeconds);
  }
  // The ending alone picks the format, and a name without one of the two is refused, so a capture
  // cannot be written in a format its name does not show.
  if (EndsWithAnyCase(shot.file, ".png")) {
    shot.format = ShotFormat::Png;
  } else if (EndsWithAnyCase(shot.file, ".txt")) {
    shot.format = ShotFormat::Text;
  } else {
    throw BadOption{name + ": the file must end in .png or .txt, not '" + shot.file + "'"};
  }
  options.screenshots.push_back(std::move(shot));
}

void ReadVideoFormat(Options& options, const std::string& name, const std::string& value) {
  for (const VideoFormat format : kVideoFormats) {
    // substr(1) drops the dot of the ending. The comparison is exact, letter case included, unlike
    // the one for the endings of screenshot files.
    if (platform::capture::EndingOf(format).substr(1) == value) {
      options.video_format = format;
      return;
    }
  }
  throw BadOption{name + ": '" + value + "' is none of mp4, webm, mkv, y4m"};
}

// Takes a narrower set than --video-format: y4m is not offered for recording.
void ReadRecordFormat(Options& options, const std::string& name, const std::string& value) {
  const std::optional<VideoFormat> format = platform::capture::RecordingFormatNamed(value);
  if (!format) throw BadOption{name + ": '" + value + "' is none of mp4, webm, mkv"};
  options.record_format = *format;
}

// Sets both fields at once, so a later host option leaves nothing of an earlier one behind:
// --headless --window gives headless = false with Display::Window.
void ChooseHost(Options& options, bool headless, Display display) {
  options.headless = headless;
  options.display = display;
}

// The order is --help's, the man page's and the README's.
constexpr std::array kOptions = {
    OptionSpec{
        .name = "--headless",
        .meaning = "no window, no sound device, no sleeping: runs as fast as the CPU allows",
        .hosts = {HostKind::Headless},
        .role = OptionRole::ChoosesHost,
        .read = [](Options& o, const std::string&, const std::string&) { ChooseHost(o, true, Display::Automatic); }},
    OptionSpec{
        .name = "--window",
        .meaning = "the window, and no falling back to the terminal when no display opens",
        .hosts = {HostKind::Window},
        .role = OptionRole::ChoosesHost,
        .read = [](Options& o, const std::string&, const std::string&) { ChooseHost(o, false, Display::Window); }},
    OptionSpec{
        .name = "--terminal",
        .meaning = "the terminal: text in colour, graphics as sixel, kitty or half-block pictures; "
                   "`Ctrl+C` ends, `Ctrl+Z` suspends",
        .hosts = {HostKind::Terminal},
        .role = OptionRole::ChoosesHost,
        .read = [](Options& o, const std::string&, const std::string&) { ChooseHost(o, false, Display::Terminal); }},
    OptionSpec{
        .name = "--keys",
        .argument = "SCRIPT",
        .meaning = "keys typed at virtual moments: blank-separated items, `+`*S* waits *S* seconds after "
                   "the previous item, any other item is one key: a single character or `Esc` `Enter` "
                   "`Space` `Tab` `Backspace` `Up` `Down` `Left` `Right` `Home` `End` `PgUp` `PgDn` "
                   "`Ins` `Del` `F1`..`F12`; `@`*FILE* reads them from a file `--save-keys` wrote",
        .read = ReadKeys},
    OptionSpec{
        .name = "--screenshot",
        .argument = "T:FILE",
        .meaning = "the screen at *T* seconds of virtual time (*T* = `end`: at the end); repeatable. "
                   "`.png`: graphics mode as an indexed 320x200 PNG, text mode as RGB 720x400; `.txt`: "
                   "the text dump (a line saying `graphics` in graphics mode)",
        .repeatable = true,
        .read = ReadScreenshot},
    OptionSpec{
        .name = "--text-dump",
        .argument = "FILE",
        .meaning = "the final text screen as text: 25 lines of 80 characters, an empty line, 25 lines of "
                   "80 attributes in hex",
        .repeatable = true,
        .read = [](Options& o, const std::string& name, const std::string& value) {
          // Becomes a screenshot without a moment, taken at the end. The format is fixed here, so
          // the file may have any ending or none, which ReadScreenshot would refuse.
          o.screenshots.push_back({std::nullopt, FileName(name, value), ShotFormat::Text});
        }},
    OptionSpec{
        .name = "--video",
        .argument = "FILE",
        .meaning = "every retrace (70 frames a second) with the music, in the format of *FILE*'s ending: "
                   "`.mp4` (H.264 + AAC, to share), `.webm` (VP9 + Opus, for the web), `.mkv` (lossless "
                   "H.264 + FLAC, to edit), `.y4m` (raw YUV4MPEG2, no sound)",
        .read = [](Options& o, const std::string& name, const std::string& value) { o.video_file = FileName(name, value); }},
    OptionSpec{
        .name = "--video-format",
        .argument = "F",
        .meaning = "the format of `--video` where its file name says none, as `-` (standard output) does: "
                   "`mp4`, `webm`, `mkv` (the default) or `y4m`",
        .read = ReadVideoFormat},
    OptionSpec{
        .name = "--video-scale",
        .argument = "N",
        .meaning = "the video is *N* times 640x480 (1 to 4, default 1), scaled sharp as in the window",
        .read = [](Options& o, const std::string& name, const std::string& value) {
          // The range is also spelled out by hand in the meaning above, so a new limit needs a new
          // text.
          o.video_scale = Scale(name, value, platform::capture::kLargestVideoScale);
        }},
    OptionSpec{
        .name = "--inspect",
        .meaning = "draw the inspector (`Ctrl+O`: the time, the part, the music's card and channels, the "
                   "DAC) over the screen in the screenshots and videos, as the window shows it; the text "
                   "dumps stay text",
        .read = [](Options& o, const std::string&, const std::string&) { o.inspect = true; }},
    OptionSpec{
        .name = "--record-format",
        .argument = "F",
        .meaning = "what `Ctrl+F7` records: `mp4`, `webm` or `mkv` (the default)",
        .hosts = {HostKind::Window},
        .read = ReadRecordFormat},
    OptionSpec{
        .name = "--wav",
        .argument = "FILE",
        .meaning = "the music as mixed, 16-bit PCM",
        .read = [](Options& o, const std::string& name, const std::string& value) { o.wav_file = FileName(name, value); }},
    OptionSpec{
        .name = "--time-of-day",
        .argument = "S",
        .meaning = "the clock starts *S* seconds after midnight (default: the real time of day)",
        .read = [](Options& o, const std::string& name, const std::string& value) {
          // The last argument leaves out the full day itself, since that moment is midnight again,
          // which is written as 0.
          o.time_of_day_s = Seconds(name, value, platform::kSecondsPerDay, true);
        }},
    OptionSpec{
        .name = "--start-at",
        .argument = "T",
        .meaning = "run the first *T* seconds unseen, then show and capture from there: the frames and "
                   "the music of a full run from *T* on",
        .read = [](Options& o, const std::string& name, const std::string& value) {
          // Shares its upper limit with --screenshot and --stop-after, so the moments given to the
          // three are held to the same range.
          o.start_at_s = Seconds(name, value, platform::kLatestMomentSeconds);
        }},
    OptionSpec{
        .name = "--save-keys",
        .argument = "FILE",
        .meaning = "every key the demo received, with its moment, as a key script for `--keys @`*FILE*",
        .read = [](Options& o, const std::string& name, const std::string& value) { o.save_keys_file = FileName(name, value); }},
    OptionSpec{
        .name = "--stop-after",
        .argument = "S",
        .meaning = "end the run after *S* seconds of virtual time, with exit status 3",
        .read = [](Options& o, const std::string& name, const std::string& value) {
          o.stop_after_s = Seconds(name, value, platform::kLatestMomentSeconds);
        }},
    OptionSpec{
        .name = "--fullscreen",
        .meaning = "start in fullscreen",
        .hosts = {HostKind::Window},
        .read = [](Options& o, const std::string&, const std::string&) { o.fullscreen = true; }},
    OptionSpec{
        .name = "--scale",
        .argument = "N",
        .meaning = "the window is *N* times 640x480 (default: the largest that fits, up to 2)",
        .hosts = {HostKind::Window},
        .read = [](Options& o, const std::string& name, const std::string& value) {
          // Scale refuses 0, which Options keeps for "choose from the desktop"; that choice is
          // made by leaving the option out.
          o.scale = Scale(name, value, kLargestScale);
        }},
    OptionSpec{
        .name = "--data-dir",
        .argument = "DIR",
        .meaning = "read the card driver files and the tune from *DIR* (the data folder, below)",
        .read = [](Options& o, const std::string& name, const std::string& value) {
          // Only emptiness is checked here. Whether the folder exists is found out later by
          // FindDataFolder, which has its own messages.
          if (value.empty()) throw BadOption{name + " needs a folder"};
          o.data_dir = value;
        }},
    OptionSpec{
        .name = "--help",
        .short_name = "-h",
        .meaning = "show the options and the set-up answers, and end",
        .role = OptionRole::ShowsHelp},
    OptionSpec{
        .name = "--version",
        .meaning = "show the version and the licence, and end",
        .role = OptionRole::ShowsVersion},
};

}  // namespace

// There is no default label, so a compiler that checks switches over enums can point at a HostKind
// added without a name. The empty result is for values outside the enum.
std::string_view NameOf(HostKind host) {
  switch (host) {
    case HostKind::Headless: return "headless";
    case HostKind::Window: return "window";
    case HostKind::Terminal: return "terminal";
    case HostKind::Page: return "page";
  }
  return {};
}

// Holds the rules that involve two options. It needs the finished Options, because --video and
// --video-format may come in either order, and neither reader can judge the pair alone. Like the
// readers, it reports by throwing BadOption.
void CheckAcrossOptions(const Options& options) {
  if (options.video_file.empty()) {
    if (options.video_format) throw BadOption{"--video-format names the format of --video's file, and there is no --video"};
    return;
  }
  const std::optional<VideoFormat> named = platform::capture::VideoFormatOfEnding(options.video_file);
  if (!named) {
    // No ending: --video-format says; standard output, a pipe or a device has a default.
    const bool stream = platform::NamesStandardOutput(options.video_file) ||
                        platform::capture::IsStreamFile(options.video_file);
    // A name without a known ending passes if --video-format settles the matter or if it is a
    // stream. So "clip" is accepted with --video-format mkv, but as an ordinary file by itself it
    // is refused below.
    if (options.video_format || stream) return;
    throw BadOption{"--video: the file must end in " + std::string(platform::capture::kVideoEndings) + ", not '" +
                    options.video_file + "'"};
  }
  // Saying the same thing twice is allowed: a.mp4 with --video-format mp4 passes, and with webm it
  // is refused.
  if (options.video_format && *options.video_format != *named) {
    throw BadOption{"--video-format " + std::string(platform::capture::EndingOf(*options.video_format).substr(1)) +
                    " disagrees with the ending of '" + options.video_file + "'"};
  }
}

std::span<const OptionSpec> OptionTable() { return kOptions; }

// Matches whole names only, so a value joined on with '=' must be cut off before the call. An
// option without a short name has an empty optional there, which equals no text. The pointer leads
// into the constant table and stays valid for the whole run; nullptr means the name is unknown.
const OptionSpec* FindOption(std::string_view name) {
  const auto found = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionSpec& option) {
    return option.name == name || option.short_name == name;
  });
  return found == kOptions.end() ? nullptr : &*found;
}

// Splits a meaning at its marks: ` around literal text and * around an argument. "`+`*S* waits"
// gives "+" as Literal, "S" as Argument and " waits" as Plain. The spans are views into meaning,
// so its text must outlive them.
std::vector<MarkedSpan> Spans(std::string_view meaning) {
  std::vector<MarkedSpan> spans;
  SpanStyle style = SpanStyle::Plain;
  std::size_t start = 0;
  // Ends the running span before the mark at end and starts the next one just after it. The test
  // drops empty spans, as between the two marks in "`+`*S*".
  const auto close = [&](std::size_t end, SpanStyle next) {
    if (end > start) spans.push_back({meaning.substr(start, end - start), style});
    style = next;
    start = end + 1;
  };
  for (std::size_t at = 0; at < meaning.size(); ++at) {
    const char mark = meaning[at];
    // While one style is open, the other's mark is ordinary text, so a * between two ` is kept as
    // a character.
    if (mark == '`' && style != SpanStyle::Argument) {
      close(at, style == SpanStyle::Literal ? SpanStyle::Plain : SpanStyle::Literal);
    } else if (mark == '*' && style != SpanStyle::Literal) {
      close(at, style == SpanStyle::Argument ? SpanStyle::Plain : SpanStyle::Argument);
    }
  }
  // Hands over what follows the last mark. A mark left open gives its style to the rest of the
  // text.
  close(meaning.size(), SpanStyle::Plain);
  return spans;
}

// The hosts come in the order of kEveryHostKind, whatever order the option lists them in. An empty
// set gives an empty phrase.
std::string HostsPhrase(Hosts hosts) {
  std::vector<std::string_view> names;
  for (const HostKind host : kEveryHostKind) {
    if (hosts.Take(host)) names.push_back(NameOf(host));
  }
  std::string phrase;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Nothing goes before the first name, " or " before the last and a comma before those between,
    // as in "a, b or c". With two names the second is also the last, so no comma appears.
    phrase += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    phrase += names[i] == "headless" ? "the headless run" : "the " + std::string(names[i]);
  }
  return phrase;
}

std::optional<std::string> HostsNote(const OptionSpec& option) {
  // An option that chooses a host lists that host as its own, and a note such as "headless only"
  // on --headless would tell the reader nothing.
  if (option.hosts == Hosts::Every() || option.role == OptionRole::ChoosesHost) return std::nullopt;
  std::string note;
  for (const HostKind host : kEveryHostKind) {
    if (!option.hosts.Take(host)) continue;
    // Joined with "and", where HostsPhrase uses "or": the note lists the hosts that take the
    // option, for the help.
    note += note.empty() ? "" : " and ";
    note += NameOf(host);
  }
  return note + " only";
}

}  // namespace app

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.hpp"
#include "support/case_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/help_text.hpp"

namespace {

using app::Options;
using app::ShotFormat;

// Checks the command-line parser, the help text, the option table and the host check against fixed
// examples. A good case runs its own function on the parsed Options, while a bad case looks for a
// fragment inside the error message. A host case has to parse first, and then its refusal text is
// compared whole. The remaining tests walk the option table and the help text, so an option added
// in one place but not the other can show up here.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(const Options&)> check;
};
// The separator is chosen by address, not by value, so a repeated argument still gets its blank.
// An empty list prints nothing, and front() is not reached for it.
void PrintArgs(const std::vector<std::string>& args, std::ostream* out) {
  for (const std::string& arg : args) *out << (&arg == &args.front() ? "" : " ") << arg;
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing case would be shown as raw bytes instead of its arguments.
void PrintTo(const GoodCase& c, std::ostream* out) { PrintArgs(c.args, out); }


class GoodCommandLine : public testing::TestWithParam<GoodCase> {};

// The parser returns a variant, and get_if gives null when it holds another alternative. The
// assertion must come before the check, which dereferences the pointer.
TEST_P(GoodCommandLine, GivesTheOptions) {
  const app::ParseResult parsed = app::ParseCommandLine(GetParam().args);
  const auto* options = std::get_if<Options>(&parsed);
  ASSERT_NE(options, nullptr);
  GetParam().check(*options);
}

// No name generator is given, so the cases are numbered from 0 in the order listed. Inserting one
// in the middle renumbers those after it, which matters to anyone filtering by test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodCommandLine,
    testing::Values(
        GoodCase{{},
                 [](const Options& o) {
                   // With no arguments the optional values stay empty, which is different from
                   // holding zero. The scale has no such empty state: 0 marks it as not given, and
                   // it cannot clash with a real value because the accepted range starts at 1.
                   EXPECT_FALSE(o.headless);
                   EXPECT_TRUE(o.screenshots.empty());
                   EXPECT_FALSE(o.stop_after_s);
                   EXPECT_FALSE(o.time_of_day_s);
                   EXPECT_EQ(o.scale, 0);
                   EXPECT_TRUE(o.keys.finished());
                   EXPECT_FALSE(o.data_dir);
                 }},
        GoodCase{{"--headless", "--fullscreen", "--scale", "3"},
                 [](const Options& o) {
                   // The parser accepts --fullscreen together with --headless. That pair is
                   // refused later, by RefusedOnHost, once the host is known.
                   EXPECT_TRUE(o.headless);
                   EXPECT_TRUE(o.fullscreen);
                   EXPECT_EQ(o.scale, 3);
                 }},
        // The last of --headless, --window and --terminal wins.
        GoodCase{{"--headless", "--terminal"},
                 [](const Options& o) {
                   // Choosing the terminal must also clear the earlier headless flag, since the
                   // two are held in separate fields.
                   EXPECT_FALSE(o.headless);
                   EXPECT_EQ(o.display, app::Display::Terminal);
                 }},
        GoodCase{{"--terminal", "--window"}, [](const Options& o) { EXPECT_EQ(o.display, app::Display::Window); }},
        GoodCase{{"--window", "--headless"},
                 [](const Options& o) {
                   // The reverse direction: --headless sets its flag and also puts the display
                   // back to Automatic, so nothing of --window remains.
                   EXPECT_TRUE(o.headless);
                   EXPECT_EQ(o.display, app::Display::Automatic);
                 }},
        GoodCase{{"--keys", "3 0 +5 q"}, [](const Options& o) { EXPECT_FALSE(o.keys.finished()); }},
        GoodCase{{"--screenshot", "2.5:a.png", "--screenshot=end:b.txt", "--text-dump", "c"},
                 [](const Options& o) {
                   // Both --screenshot and --text-dump add to one list, in the order given. The
                   // size is asserted first because the lines below index into it.
                   ASSERT_EQ(o.screenshots.size(), 3u);
                   EXPECT_EQ(o.screenshots[0].at_seconds, 2.5);
                   EXPECT_EQ(o.screenshots[0].file, "a.png");
                   EXPECT_EQ(o.screenshots[0].format, ShotFormat::Png);
                   // The word "end" leaves the time empty rather than storing some large number,
                   // so code using the list has to test for a missing time.
                   EXPECT_FALSE(o.screenshots[1].at_seconds);
                   EXPECT_EQ(o.screenshots[1].format, ShotFormat::Text);
                   // A text dump is text whatever its name.
                   EXPECT_FALSE(o.screenshots[2].at_seconds);
                   EXPECT_EQ(o.screenshots[2].file, "c");
                   EXPECT_EQ(o.screenshots[2].format, ShotFormat::Text);
                 }},
        GoodCase{{"--screenshot", "0:dir:with:colons.png"},
                 [](const Options& o) {
                   ASSERT_EQ(o.screenshots.size(), 1u);
                   // The argument is split at its first colon: "0" is the time, and the later
                   // colons stay in the file name.
                   EXPECT_EQ(o.screenshots[0].at_seconds, 0.0);
                   EXPECT_EQ(o.screenshots[0].file, "dir:with:colons.png");
                 }},
        GoodCase{{"--video", "v.y4m", "--wav=m.wav"},
                 [](const Options& o) {
                   EXPECT_EQ(o.video_file, "v.y4m");
                   EXPECT_EQ(o.wav_file, "m.wav");
                   // The defaults when neither option is given: scale 1, and Mkv for recordings.
                   // The .y4m ending of the --video file does not affect record_format.
                   EXPECT_EQ(o.video_scale, 1);
                   EXPECT_EQ(o.record_format, platform::capture::VideoFormat::Mkv);
                 }},
        GoodCase{{"--video", "v.webm", "--video-scale", "4", "--record-format", "mp4"},
                 [](const Options& o) {
                   EXPECT_EQ(o.video_file, "v.webm");
                   EXPECT_EQ(o.video_scale, 4);
                   EXPECT_EQ(o.record_format, platform::capture::VideoFormat::Mp4);
                 }},
        GoodCase{{"--time-of-day", "43200.5", "--stop-after", "600"},
                 [](const Options& o) {
                   EXPECT_EQ(o.time_of_day_s, 43200.5);
                   EXPECT_EQ(o.stop_after_s, 600.0);
                 }},
        // Too small for a double is zero, not a bad number.
        GoodCase{{"--stop-after", "1e-400"}, [](const Options& o) { EXPECT_EQ(o.stop_after_s, 0.0); }},
        GoodCase{{"--stop-after", "1000000000", "--screenshot", "1000000000:a.png"},
                 [](const Options& o) {
                   // The upper limit itself is accepted, for both options. The bad cases hold its
                   // other side, 1000000000.5.
                   EXPECT_EQ(o.stop_after_s, 1e9);
                   EXPECT_EQ(o.screenshots.at(0).at_seconds, 1e9);
                 }},
        GoodCase{{"--stop-after", "1e3", "--screenshot", "2:A.PNG", "--screenshot", "3:b.Txt"},
                 [](const Options& o) {
                   // Exponents are read, so 1e3 is 1000 seconds. The ending of a screenshot file
                   // is matched without regard to case, so .PNG and .Txt pick the same formats as
                   // their small-letter forms.
                   EXPECT_EQ(o.stop_after_s, 1000.0);
                   EXPECT_EQ(o.screenshots.at(0).format, ShotFormat::Png);
                   EXPECT_EQ(o.screenshots.at(1).format, ShotFormat::Text);
                 }},
        GoodCase{{"--headless", "--"}, [](const Options& o) { EXPECT_TRUE(o.headless); }},
        GoodCase{{"--data-dir", "some/where"},
                 [](const Options& o) { EXPECT_EQ(o.data_dir, std::filesystem::path("some/where")); }},
        GoodCase{{"--time-of-day", "0", "--stop-after", "0"}, [](const Options& o) {
                   // An empty optional does not compare equal to 0.0, so these lines also show
                   // that a given zero is kept apart from an option left out.
                   EXPECT_EQ(o.time_of_day_s, 0.0);
                   EXPECT_EQ(o.stop_after_s, 0.0);
                 }},
        // --video-format names the format where the file's name says none, before or after it.
        GoodCase{{"--video", "-", "--video-format", "mkv"},
                 [](const Options& o) {
                   EXPECT_EQ(o.video_file, "-");
                   EXPECT_EQ(o.video_format, platform::capture::VideoFormat::Mkv);
                 }},
        GoodCase{{"--video-format=y4m", "--video", "/dev/stdout"},
                 [](const Options& o) { EXPECT_EQ(o.video_format, platform::capture::VideoFormat::Y4m); }},
        GoodCase{{"--video", "v.MP4", "--video-format", "mp4"},
                 [](const Options& o) { EXPECT_EQ(o.video_format, platform::capture::VideoFormat::Mp4); }},
        GoodCase{{"--video", "v.webm"}, [](const Options& o) { EXPECT_FALSE(o.video_format); }},
        // Standard output without a format: the run picks one.
        GoodCase{{"--video", "-"}, [](const Options& o) { EXPECT_FALSE(o.video_format); }},
        GoodCase{{"--video", "out", "--video-format", "webm"},
                 [](const Options& o) { EXPECT_EQ(o.video_format, platform::capture::VideoFormat::WebM); }},
        // What was given, in order, each once per time given, as the table spells it.
        GoodCase{{"--headless", "--screenshot=1:a.png", "--screenshot", "2:b.png", "--scale", "2"},
                 [](const Options& o) {
                   // The form "--screenshot=1:a.png" is recorded without its value, so it looks
                   // the same as the form with a separate argument.
                   EXPECT_EQ(o.given, (std::vector<std::string_view>{"--headless", "--screenshot",
                                                                     "--screenshot", "--scale"}));
                 }}));

// The fragment may be anything from an option's name to a whole sentence. A longer one pins the
// wording, so changing a message in the parser can mean changing its case here.
struct BadCase {
  std::vector<std::string> args;
  std::string names;  // the message must name this
};
void PrintTo(const BadCase& c, std::ostream* out) { PrintArgs(c.args, out); }


class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsOneLineNamingTheFault) {
  const app::ParseResult parsed = app::ParseCommandLine(GetParam().args);
  // The qualification is needed: inside this namespace the plain name BadCommandLine means the
  // test fixture, not the parser's result type.
  const auto* bad = std::get_if<app::BadCommandLine>(&parsed);
  ASSERT_NE(bad, nullptr);
  EXPECT_NE(bad->message.find(GetParam().names), std::string::npos) << bad->message;
  EXPECT_EQ(bad->message.find('\n'), std::string::npos) << bad->message;
  // Every message contains the empty string, so a case with an empty fragment would pass the
  // search above even without a message. This line rules that out.
  EXPECT_FALSE(bad->message.empty());
}

// Several cases sit right at a limit. A time of day stops below 86400, while --stop-after takes
// 1000000000 itself. In "+999999999 +2 q" each wait is in range, but together they make
// 1000000001, so the sum is checked too. A number too big for a double, such as 1e400, is reported
// as out of range rather than as not a number. "1:.png" has an ending but no name before it.
// Giving --video-format twice is refused even when both values agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(BadCase{{"--frobnicate"}, "--frobnicate"},
                    BadCase{{"stray"}, "stray"},
                    BadCase{{"--keys"}, "--keys"},
                    BadCase{{"--keys", "3 Banana"}, "Banana"},
                    BadCase{{"--keys", "+x"}, "+x"},
                    BadCase{{"--screenshot", "a.png"}, "--screenshot"},
                    BadCase{{"--screenshot", "soon:a.png"}, "soon"},
                    BadCase{{"--screenshot", "-1:a.png"}, "-1"},
                    BadCase{{"--screenshot", "1:a.bmp"}, "a.bmp"},
                    BadCase{{"--screenshot", "1:.png"}, ".png"},
                    BadCase{{"--video", ""}, "--video"},
                    BadCase{{"--video", "v.avi"}, ".mp4, .webm, .mkv or .y4m"},
                    BadCase{{"--video", "v"}, "'v'"},
                    BadCase{{"--video-scale", "0"}, "--video-scale"},
                    BadCase{{"--video-scale", "5"}, "from 1 to 4"},
                    BadCase{{"--record-format", "y4m"}, "mp4, webm, mkv"},
                    BadCase{{"--wav"}, "--wav"},
                    BadCase{{"--text-dump="}, "--text-dump"},
                    BadCase{{"--time-of-day", "86400"}, "86400"},
                    BadCase{{"--time-of-day", "noon"}, "noon"},
                    BadCase{{"--stop-after", "5s"}, "5s"},
                    BadCase{{"--stop-after", "nan"}, "nan"},
                    BadCase{{"--stop-after", "1e30"}, "'1e30' is out of range: it takes seconds from 0 to 1000000000"},
                    BadCase{{"--stop-after", "-2"}, "'-2' is out of range"},
                    BadCase{{"--stop-after", "1e400"}, "'1e400' is out of range: it takes seconds from 0 to 1000000000"},
                    BadCase{{"--time-of-day", "-1e400"}, "'-1e400' is out of range: it takes seconds from 0 to below 86400"},
                    BadCase{{"--keys", "+1e400 q"}, "the wait \"+1e400\" in --keys goes past 1000000000 seconds"},
                    BadCase{{"--scale", "99999999999"}, "'99999999999' is out of range: it takes a whole number from 1 to 16"},
                    BadCase{{"--video-scale", "-99999999999"}, "'-99999999999' is out of range: it takes a whole number from 1 to 4"},
                    BadCase{{"--video-scale", "two"}, "'two' is not a whole number"},
                    BadCase{{"--time-of-day", "86400"}, "'86400' is out of range: it takes seconds from 0 to below 86400"},
                    BadCase{{"--scale", "17"}, "'17' is out of range: it takes a whole number from 1 to 16"},
                    BadCase{{"--headless="}, "--headless takes no value"},
                    BadCase{{"--fullscreen=yes"}, "--fullscreen takes no value"},
                    BadCase{{"--keys", "q", "--keys", "Esc"}, "--keys is given more than once"},
                    BadCase{{"--stop-after=1", "--stop-after", "2"}, "--stop-after is given more than once"},
                    BadCase{{"--", "--headless"}, "unexpected argument '--headless'"},
                    // Times go up to 10^9 s, so that no arithmetic on them can overflow.
                    BadCase{{"--stop-after", "1000000000.5"}, "from 0 to 1000000000"},
                    BadCase{{"--stop-after", "10000000000"}, "10000000000"},
                    BadCase{{"--screenshot", "10000000000:a.png"}, "from 0 to 1000000000"},
                    BadCase{{"--keys", "+999999999 +2 q"}, "1000000000"},
                    BadCase{{"--scale", "0"}, "--scale"},
                    BadCase{{"--scale", "2.5"}, "2.5"},
                    BadCase{{"--headless", "--scale", "17"}, "17"},
                    BadCase{{"--data-dir"}, "--data-dir"},
                    BadCase{{"--data-dir="}, "--data-dir"},
                    BadCase{{"-h=1"}, "-h takes no value"},
                    BadCase{{"--video-format", "avi"}, "--video-format: 'avi' is none of mp4, webm, mkv, y4m"},
                    BadCase{{"--video-format", "MKV", "--video", "-"}, "'MKV'"},
                    BadCase{{"--video-format", "mkv"}, "there is no --video"},
                    BadCase{{"--video", "v.mp4", "--video-format", "webm"}, "--video-format webm disagrees with the ending of 'v.mp4'"},
                    BadCase{{"--video", "out"}, "--video: the file must end in .mp4, .webm, .mkv or .y4m, not 'out'"},
                    BadCase{{"--video-format", "mp4", "--video-format", "mp4", "--video", "-"}, "--video-format is given more than once"}));

// Arguments count from left to right: --help hides a bad option after it, but a bad option before
// --help is reported. A valid option in front, such as --headless, does not stop -h from working.
TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_TRUE(std::holds_alternative<app::ShowHelp>(app::ParseCommandLine({"--help", "--bad"})));
  EXPECT_TRUE(std::holds_alternative<app::ShowHelp>(app::ParseCommandLine({"--headless", "-h"})));
  EXPECT_TRUE(std::holds_alternative<app::ShowVersion>(app::ParseCommandLine({"--version"})));
  EXPECT_TRUE(std::holds_alternative<app::BadCommandLine>(app::ParseCommandLine({"--bad", "--help"})));
}

// Each option of the table starts a line of --help, as "  --name ARGUMENT", and none is lost
// from the table.
TEST(CommandLine, HelpNamesEveryOption) {
  // The names are listed by hand rather than taken from the table, because a loop over the table
  // could not notice an option missing from it. A new option has to be added here to be covered.
  const std::string help = app::HelpText();
  for (const char* option : {"--headless", "--window", "--terminal", "--keys", "--screenshot", "--text-dump",
                             "--video", "--video-format", "--video-scale", "--record-format", "--wav",
                             "--time-of-day", "--stop-after", "--fullscreen", "--scale", "--data-dir", "--help",
                             "--version"}) {
    const app::OptionSpec* spec = app::FindOption(option);
    // Ends the test at the first unknown name, since the lines below dereference the pointer.
    ASSERT_NE(spec, nullptr) << option;
    // The newline and two blanks tie the match to the start of a line, so a mention inside another
    // option's text does not count. An option with the short name -h would give "-h, " before its
    // long name.
    std::string tag = "\n  " + (spec->short_name ? std::string(*spec->short_name) + ", " : "") + option;
    if (spec->argument) tag += " " + std::string(*spec->argument);
    // The added blank ends the name: without it, "--video" would also be found in the line for
    // "--video-format".
    EXPECT_NE(help.find(tag + " "), std::string::npos) << tag;
  }
}

// Bytes of the form 10xxxxxx continue a UTF-8 character, and the mask 0xC0 leaves them out. A
// two-byte letter such as C3 A9 therefore counts once: C3 gives C0 and is counted, A9 gives 80 and
// is not.
TEST(CommandLine, HelpFitsEightyColumns) {
  std::istringstream help(app::HelpText());
  int row = 0;
  for (std::string line; std::getline(help, line);) {
    ++row;
    // Columns, not bytes: a UTF-8 character takes one.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_LE(columns, 80) << "line " << row << ": " << line;
    // A tab would count as one column above yet can move the cursor by up to eight, so the width
    // check holds only without tabs.
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << row;
  }
  // An empty help text would skip the loop and pass with nothing checked.
  EXPECT_GT(row, 0);
}

TEST(CommandLine, WrappedBreaksAtBlanksWithinTheWidth) {
  // The second argument is the indent of the following lines and the third the width. The whole
  // text takes 8 columns, one more than 7, so "cc" moves down behind two blanks. The first line
  // comes back without an indent.
  EXPECT_EQ(app::Wrapped("aa bb cc", 2, 7), "aa bb\n  cc");
  // The words are rejoined with single blanks, so a double blank is not preserved even where no
  // break is needed.
  EXPECT_EQ(app::Wrapped("a  b", 0, 80), "a b");
  // A word longer than the line stands alone rather than being cut.
  EXPECT_EQ(app::Wrapped("a longerword b", 4, 8), "a\n    longerword\n    b");
  // Empty text gives an empty result, not a line holding just the indent.
  EXPECT_EQ(app::Wrapped("", 4, 8), "");
}

// A mark left open would turn the rest of a meaning into code in the man page and the README.
TEST(OptionTable, MeaningsCloseTheirMarksAndNamesAreUnique) {
  // Long and short names share one set, so a short name that repeats any other name is caught as
  // well.
  std::set<std::string_view> names;
  for (const app::OptionSpec& option : app::OptionTable()) {
    // An even count shows that the marks can pair up, not that they are well placed. It is also
    // stricter than Spans: a lone star inside backticks, as in `a*b`, is read correctly there but
    // would make the star count odd here.
    EXPECT_EQ(std::count(option.meaning.begin(), option.meaning.end(), '`') % 2, 0) << option.name;
    EXPECT_EQ(std::count(option.meaning.begin(), option.meaning.end(), '*') % 2, 0) << option.name;
    // insert reports false in second when the name is already present, so adding and testing are
    // one step.
    EXPECT_TRUE(names.insert(option.name).second) << option.name;
    if (option.short_name) {
      EXPECT_TRUE(names.insert(*option.short_name).second) << *option.short_name;
    }
    // This holds in both directions: the help and version options must have no read function, and
    // every other option must have one. A new option without a reader fails here.
    EXPECT_EQ(option.read == nullptr, option.role == app::OptionRole::ShowsHelp ||
                                          option.role == app::OptionRole::ShowsVersion) << option.name;
  }
}

TEST(OptionTable, SpansTellLiteralsAndArgumentsFromPlainText) {
  using app::SpanStyle;
  // The marks themselves are dropped from the spans. The star in the last one stays, because
  // inside backticks it is ordinary text.
  const std::vector<app::MarkedSpan> spans = app::Spans("at *T* or `end`, `a*b`");
  // Must stop the test on a different count, as the loop below uses the same index for the six
  // expected entries.
  ASSERT_EQ(spans.size(), 6u);
  const std::vector<std::pair<std::string_view, SpanStyle>> expected = {
      {"at ", SpanStyle::Plain}, {"T", SpanStyle::Argument}, {" or ", SpanStyle::Plain},
      {"end", SpanStyle::Literal}, {", ", SpanStyle::Plain}, {"a*b", SpanStyle::Literal}};
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i].text, expected[i].first) << i;
    EXPECT_EQ(spans[i].style, expected[i].second) << i;
  }
}

// The by_default field says that the host was picked without being asked for, which can lengthen
// the refusal text. The what field is both the printed form and the source of the test's name, so
// it should differ between cases.
struct HostCase {
  std::string what;
  std::vector<std::string> args;
  app::HostKind host;
  bool by_default;
  std::optional<std::string> refusal;  // nullopt: the options run there
};
void PrintTo(const HostCase& c, std::ostream* out) { *out << c.what; }

class OptionsOnHost : public testing::TestWithParam<HostCase> {};

// These arguments are all valid to the parser, so the refusal under test comes from RefusedOnHost
// alone.
TEST_P(OptionsOnHost, AreRefusedWhereTheHostDoesNotTakeThem) {
  const app::ParseResult parsed = app::ParseCommandLine(GetParam().args);
  const auto* options = std::get_if<Options>(&parsed);
  ASSERT_NE(options, nullptr);
  // Compares two optionals: an unexpected refusal fails just as a missing or differently worded
  // one does.
  EXPECT_EQ(app::RefusedOnHost(*options, GetParam().host, GetParam().by_default), GetParam().refusal);
}

using app::HostKind;
// The refusal names the first unsuitable option in the order given: with --record-format before
// --fullscreen on the page, it is --record-format. The same option in the terminal gets a longer
// text when by_default is true, explaining why that host was chosen. The function at the end
// builds test names from what, in place of numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsOnHost,
    testing::Values(
        HostCase{"nothing", {}, HostKind::Headless, false, std::nullopt},
        HostCase{"every host's options", {"--keys", "3 0", "--video", "v.mkv", "--stop-after", "3", "--data-dir", "d"},
                 HostKind::Page, false, std::nullopt},
        HostCase{"window options in the window",
                 {"--fullscreen", "--scale", "2", "--record-format", "mp4"}, HostKind::Window, true, std::nullopt},
        HostCase{"fullscreen headless", {"--headless", "--fullscreen"}, HostKind::Headless, false,
                 "--fullscreen is taken only by the window, not by the headless run"},
        HostCase{"scale in the terminal", {"--scale=2", "--terminal"}, HostKind::Terminal, false,
                 "--scale is taken only by the window, not by the terminal"},
        HostCase{"the first refused option is named", {"--record-format", "webm", "--fullscreen"}, HostKind::Page,
                 false, "--record-format is taken only by the window, not by the page"},
        HostCase{"terminal by default", {"--record-format", "mp4"}, HostKind::Terminal, true,
                 "--record-format is taken only by the window, not by the terminal, which was chosen because "
                 "no display opened and standard output is a terminal"},
        // The last host option overrides those before it; only where it cannot be had is it refused.
        HostCase{"overridden host options", {"--terminal", "--window", "--headless"}, HostKind::Headless, false,
                 std::nullopt},
        HostCase{"the terminal asked in the page", {"--headless", "--terminal"}, HostKind::Page, false,
                 "--terminal is taken only by the terminal, not by the page"}),
    [](const auto& named) { return testing_support::CaseName(named.param.what); });

}  // namespace

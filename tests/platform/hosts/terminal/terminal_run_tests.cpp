// SPDX-License-Identifier: GPL-2.0-or-later
// The program in the terminal host on a pseudo-terminal, its output read by libvterm.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosts/terminal/pty_terminal.hpp"
#include "platform/hosts/terminal/screen_layout.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/vga.hpp"
#include "support/case_name.hpp"
#include "support/sound_files.hpp"

namespace testing_support {
namespace {

using sound_fixtures::TempFolder;

const std::vector<std::string> kTerminal = {"--terminal", "--time-of-day", "0"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text dump: 25 rows of characters, then 25 rows of attributes.
struct Dump {
  std::vector<std::u32string> rows;
  std::vector<std::string> attributes;
};

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

Dump ParseDump(const std::string& text) {
  Dump dump;
  std::istringstream lines(text);
  std::string line;
  for (int row = 0; row < 25 && std::getline(lines, line); ++row) dump.rows.push_back(CodePoints(line));
  std::getline(lines, line);
  for (int row = 0; row < 25 && std::getline(lines, line); ++row) dump.attributes.push_back(line);
  return dump;
}

// The same run on the headless host: the screen the terminal must show.
std::string HeadlessDump(const std::string& keys, const std::string& stop_after) {
  TempFolder folder;
  const std::string file = folder / "screen.txt";
  const std::string command = std::string("cd '") + SL_DATA_DIR + "' && ./silver-lagoon --headless --time-of-day 0 --keys '" +
                              keys + "' --stop-after " + stop_after + " --text-dump '" + file + "' >/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << command;
  return ReadFile(file);
}

// The monitor's colour of a text colour before any fade: the default text palette.
std::array<std::uint8_t, 3> TextRgb(int colour) {
  const platform::vga::Rgb6 v = platform::vga::DefaultTextPalette()[platform::vga::kTextAttributeMap[colour]];
  return {platform::vga::Expand6To8(v.r), platform::vga::Expand6To8(v.g), platform::vga::Expand6To8(v.b)};
}

// Every cell of the text screen at (top, left) of the snapshot shows the dump's character in
// its attribute's colours.
void ExpectShowsDump(const std::vector<ShownCell>& cells, int columns, int top, int left, const Dump& dump) {
  ASSERT_EQ(dump.rows.size(), 25u);
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const ShownCell& cell = cells[static_cast<std::size_t>((top + row) * columns + left + column)];
      const int attribute = std::stoi(dump.attributes[row].substr(static_cast<std::size_t>(column) * 2, 2), nullptr, 16);
      const auto fg = TextRgb(attribute & 0x0F);
      const auto bg = TextRgb((attribute >> 4) & 0x07);
      const bool same = cell.character == dump.rows[row][column] && std::equal(fg.begin(), fg.end(), cell.fg) &&
                        std::equal(bg.begin(), bg.end(), cell.bg);
      if (!same && ++wrong <= 3) {
        ADD_FAILURE() << "row " << row << " column " << column << ": '" << Utf8(cell.character) << "' want '"
                      << Utf8(dump.rows[row][column]) << "' attribute " << attribute;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

bool ShowsText(const PtyTerminal& terminal, int row, const std::string& text) {
  return terminal.in_alternate_screen() && terminal.Row(row).find(text) != std::string::npos;
}

TEST(TerminalRun, TheDialoguesCellsAndColoursAreTheTextDumpOfTheSameMoment) {
  TempFolder folder;
  PtyTerminal terminal(With(kTerminal, {"--stop-after", "1", "--text-dump", folder / "end.txt"}), 80, 25);
  const int status = terminal.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const std::string dump = ReadFile(folder / "end.txt");
  EXPECT_EQ(dump, HeadlessDump("", "1"));
  ASSERT_EQ(terminal.last_alternate_screen().size(), 80u * 25u) << "the alternate screen was never left";
  ExpectShowsDump(terminal.last_alternate_screen(), 80, 0, 0, ParseDump(dump));
  // The final screen stays in the normal screen.
  bool found = false;
  for (int row = 0; row < terminal.rows(); ++row) found = found || terminal.Row(row).find("What's your system's CPU?") != std::string::npos;
  EXPECT_TRUE(found) << terminal.output().substr(terminal.output().rfind("\x1b[?1049l"));
}

// Sequences of keys the dialogue ignores must not leak their digits; Esc right before a key
// stays Esc, and the key still answers.
TEST(TerminalRun, KeysTypedInRawModeAnswerAsTheScriptedKeysDo) {
  TempFolder folder;
  PtyTerminal terminal(With(kTerminal, {"--stop-after", "2", "--text-dump", folder / "end.txt"}), 80, 25);
  ASSERT_TRUE(terminal.ReadUntil([&] { return ShowsText(terminal, 8, "CPU"); }));
  terminal.Type("\x1b[15~\x1b[2~\x1bOP\x1b[1;5A" "3");
  const int status = terminal.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadFile(folder / "end.txt"), HeadlessDump("3", "2"));
}

TEST(TerminalRun, AResizeRedrawsAtTheNewSize) {
  PtyTerminal terminal(kTerminal, 80, 25);
  ASSERT_TRUE(terminal.ReadUntil([&] { return ShowsText(terminal, 8, "What's your system's CPU?"); }));
  terminal.Resize(100, 30);  // centred: 2 rows down, 10 columns in
  EXPECT_TRUE(terminal.ReadUntil([&] { return terminal.Row(10).find("          What's your") == 0; }))
      << terminal.Row(10);
  terminal.Resize(60, 20);  // cut, with a note on the last row
  EXPECT_TRUE(terminal.ReadUntil([&] {
    return terminal.Row(19).find("smaller than 80x25") != std::string::npos && terminal.Row(8).find("What's") == 0;
  })) << terminal.Row(19);
  terminal.Resize(80, 25);
  EXPECT_TRUE(terminal.ReadUntil([&] { return terminal.Row(24).find("smaller") == std::string::npos && terminal.Row(8).find("What's") == 0; }));
  terminal.Type("\x03");
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
}

// In a terminal too short for the text screen, the rows shown follow the cursor: the question
// being asked, its answers and the row below them, over a line with both sizes. Back at 80x25
// the screen is whole again.
TEST(TerminalRun, ATooSmallTerminalShowsTheQuestionBeingAsked) {
  PtyTerminal terminal(kTerminal, 60, 20);
  const auto shows_cpu_question = [&] {
    return ShowsText(terminal, 8, "What's your system's CPU?") && terminal.Row(12).find("4. Faster than") == 0 &&
           terminal.Row(19).find("terminal 60x20 is smaller than 80x25: rows 1-19 shown") == 0;
  };
  ASSERT_TRUE(terminal.ReadUntil(shows_cpu_question)) << terminal.Row(8) << "\n" << terminal.Row(19);
  terminal.Type("3");
  // The card question is on text rows 14..21 and the cursor on 22: rows 5..23 are shown.
  const auto shows_card_question = [&](int top) {
    return terminal.in_alternate_screen() && terminal.Row(top + 14).find("Select your sound card:") == 0 &&
           terminal.Row(top + 21).find("6. Pro AudioSpectrum") == 0 &&
           terminal.Row(top + 22).find_first_not_of(' ') == std::string::npos;
  };
  EXPECT_TRUE(terminal.ReadUntil([&] {
    return shows_card_question(-4) && terminal.Row(19).find("terminal 60x20 is smaller than 80x25: rows 5-23 shown") == 0;
  })) << terminal.Row(10) << "\n" << terminal.Row(19);
  terminal.Resize(80, 25);
  EXPECT_TRUE(terminal.ReadUntil([&] { return shows_card_question(0) && terminal.Row(8).find("What's") == 0; }))
      << terminal.Row(14) << "\n" << terminal.Row(24);
  terminal.Resize(70, 16);
  EXPECT_TRUE(terminal.ReadUntil([&] {
    return shows_card_question(-8) && terminal.Row(15).find("terminal 70x16 is smaller than 80x25: rows 9-23 shown") == 0;
  })) << terminal.Row(6) << "\n" << terminal.Row(15);
  terminal.Type("\x03");
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
}

struct OddSize {
  const char* what;
  ClaimedSize claimed;  // what the pty says
  int columns, rows;    // what the program draws in
};
void PrintTo(const OddSize& c, std::ostream* out) { *out << c.what; }

class TerminalOfOddSize : public ::testing::TestWithParam<OddSize> {};

// A pty may claim any size: the dialogue and then the picture are drawn in what the program
// takes of it, and the run ends as asked.
TEST_P(TerminalOfOddSize, IsDrawnInTheSizeTakenOfIt) {
  const OddSize& odd = GetParam();
  PtyTerminal terminal(With(kTerminal, {"--keys", "3 0", "--stop-after", "3"}), odd.columns, odd.rows, {}, {},
                       odd.claimed);
  const int top = (odd.rows - 25) / 2, left = (odd.columns - 80) / 2;
  EXPECT_TRUE(terminal.ReadUntil([&] {
    return terminal.in_alternate_screen() && terminal.Row(top + 8).find("What's your system's CPU?") == static_cast<std::size_t>(left);
  })) << terminal.Row(top + 8);
  EXPECT_TRUE(terminal.ReadUntil([&] { return terminal.Cell(odd.rows / 2, odd.columns / 2).character == U'\u2580'; }))
      << "no half blocks in the middle of the screen";
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_FALSE(terminal.in_alternate_screen());
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalOfOddSize,
    ::testing::Values(OddSize{"claims 65535x65535", {65535, 65535}, platform::hosts::terminal::kLargestColumns,
                              platform::hosts::terminal::kLargestRows},
                      OddSize{"claims 0x0", {0, 0}, 80, 25}),
    NamedByWhat{});

enum class Action { None, CtrlC, CtrlZThenCtrlC, Signal };

struct WayOut {
  const char* what;
  Action action;
  int signal_number;    // for Action::Signal
  int exit_status;      // -1: it dies of the signal; -2: of some signal (a sanitizer may abort)
};
void PrintTo(const WayOut& c, std::ostream* out) { *out << c.what; }

class TerminalWayOut : public ::testing::TestWithParam<WayOut> {};

// However the program ends, the terminal is as it was: settings, normal screen, cursor shown.
TEST_P(TerminalWayOut, LeavesTheTerminalAsItWas) {
  const WayOut& way = GetParam();
  PtyTerminal terminal(With(kTerminal, {"--stop-after", way.action == Action::None ? "1" : "30"}), 80, 25);
  ASSERT_TRUE(terminal.ReadUntil([&] { return ShowsText(terminal, 8, "CPU"); }));
  EXPECT_FALSE(SameSettings(terminal.settings_before(), terminal.settings_now())) << "not in raw mode";
  EXPECT_FALSE(terminal.cursor_visible());
  switch (way.action) {
    case Action::None: break;
    case Action::CtrlC: terminal.Type("\x03"); break;
    case Action::CtrlZThenCtrlC: {
      // Suspended and back (a process group without a shell is not stopped): drawn anew.
      const std::size_t entered = terminal.output().size();
      terminal.Type("\x1a");
      EXPECT_TRUE(terminal.ReadUntil([&] { return terminal.output().find("\x1b[?1049h", entered) != std::string::npos &&
                                                  ShowsText(terminal, 8, "CPU"); }));
      EXPECT_FALSE(SameSettings(terminal.settings_before(), terminal.settings_now())) << "raw mode not taken back";
      terminal.Type("\x03");
      break;
    }
    case Action::Signal: terminal.Signal(way.signal_number); break;
  }
  const int status = terminal.Wait();
  if (way.exit_status >= 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == way.exit_status) << status;
  } else if (way.exit_status == -2) {
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.signal_number) << status;
  }
  EXPECT_TRUE(SameSettings(terminal.settings_before(), terminal.settings_now()));
  EXPECT_FALSE(terminal.in_alternate_screen());
  EXPECT_TRUE(terminal.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalWayOut,
    ::testing::Values(WayOut{"stop after", Action::None, 0, 3}, WayOut{"ctrl c", Action::CtrlC, 0, 130},
                      WayOut{"ctrl z then ctrl c", Action::CtrlZThenCtrlC, 0, 130},
                      // The three ending signals end the run like any other end, with 128 + the
                      // signal; a crash still dies of its signal.
                      WayOut{"sigint", Action::Signal, SIGINT, 130}, WayOut{"sigterm", Action::Signal, SIGTERM, 143},
                      WayOut{"sighup", Action::Signal, SIGHUP, 129}, WayOut{"crash", Action::Signal, SIGSEGV, -2}),
    NamedByWhat{});

struct Refusal {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> env;
  const char* says;
};
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.what; }

class TerminalRefusal : public ::testing::TestWithParam<Refusal> {};

// One line naming the way out, status 1, and the terminal never touched.
TEST_P(TerminalRefusal, SaysWhyInOneLine) {
  PtyTerminal terminal(GetParam().args, 80, 25, GetParam().env);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(terminal.output().find(GetParam().says), std::string::npos) << terminal.output();
  EXPECT_EQ(terminal.output().find("\x1b[?1049h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalRefusal,
    ::testing::Values(Refusal{"term dumb", {"--terminal"}, {"TERM=dumb"}, "--headless"},
                      Refusal{"term unset", {"--terminal"}, {"TERM="}, "--headless"},
                      Refusal{"window forced without display", {"--window"}, {}, "no display"}),
    NamedByWhat{});

TEST(TerminalRun, StandardOutputNotATerminalIsRefused) {
  TempFolder folder;
  const std::string command = std::string("cd '") + SL_DATA_DIR + "' && TERM=xterm ./silver-lagoon --terminal >'" +
                              (folder / "out") + "' 2>'" + (folder / "err") + "' </dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ReadFile(folder / "err").find("--headless"), std::string::npos);
  EXPECT_EQ(ReadFile(folder / "out"), "");
}

// With no display and a terminal on standard output, the demo runs in the terminal.
TEST(TerminalRun, IsTheHostWhenNoDisplayOpens) {
  PtyTerminal terminal({"--time-of-day", "0", "--stop-after", "1"}, 80, 25);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status << terminal.output();
  EXPECT_NE(terminal.output().find("\x1b[?1049h"), std::string::npos);
}

}  // namespace
}  // namespace testing_support

// SPDX-License-Identifier: GPL-2.0-or-later
// Outputs written to standard output, as in `silver-lagoon ... --wav - | sox ...`: the stream
// whole on the pipe, the final screen kept out of it (and said so), what cannot be streamed
// refused with its reason, two outputs on it refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/case_name.hpp"
#include "support/command_line_run.hpp"
#include "support/sound_files.hpp"

namespace {

namespace fs = std::filesystem;

using app_testing::ReadFile;

struct Streamed {
  const char* what;
  const char* options;   // of a headless run with SB16 music, ended by --stop-after at 3 s (or
                         // by its closing screen, for a case that ends with status 0)
  const char* pipe;      // what reads standard output, into the file out
  int status;
  const char* begins;    // the start of what came through the pipe
  const char* error;     // a part of standard error
};
void PrintTo(const Streamed& c, std::ostream* out) { *out << c.what; }

class StandardOutput : public ::testing::TestWithParam<Streamed> {};

TEST_P(StandardOutput, CarriesTheOutputAlone) {
  const Streamed& c = GetParam();
  sound_fixtures::TempFolder folder;
  // The pipeline's status is the program's: the readers here end well.
  std::ofstream(folder / "run.sh") << "set -o pipefail\n'" << SL_DATA_DIR << "/silver-lagoon' --headless --data-dir '"
                                   << SL_DATA_DIR << "' " << (c.status == 0 ? "--keys '3 5 9 8 7 3 +2 q +14 x'" : "--keys '3 5 9 8 7 3' --stop-after 3") << " " << c.options
                                   << " 2>errors | " << c.pipe << " >out\n";
  const int status = std::system(("cd '" + folder.path().string() + "' && bash run.sh").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.status) << ReadFile(folder / "errors");
  const std::string out = ReadFile(folder / "out");
  EXPECT_EQ(out.substr(0, std::string(c.begins).size()), c.begins);
  EXPECT_NE(ReadFile(folder / "errors").find(c.error), std::string::npos) << ReadFile(folder / "errors");
  EXPECT_EQ(out.find("Silver Lagoon"), std::string::npos) << "the final screen went into the stream";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, StandardOutput,
    ::testing::Values(
        Streamed{"wav_named_dash", "--wav -", "cat", 3, "RIFF", ""},
        Streamed{"wav_ending_on_the_text_screen", "--wav /dev/stdout", "cat", 0,
                 "RIFF", "the final screen is not printed: standard output carries /dev/stdout"},
        Streamed{"video_defaults_to_mkv", "--video -", "cat", 3, "\x1A\x45\xDF\xA3", ""},
        Streamed{"video_format_named", "--video - --video-format y4m", "cat", 3, "YUV4MPEG2", ""},
        Streamed{"mp4_fragmented_on_a_pipe", "--video - --video-format mp4", "tail -c +5", 3, "ftyp", ""},
        Streamed{"two_outputs_refused", "--video - --wav /dev/stdout", "cat", 2, "", "standard output can carry one output"}),
    testing_support::NamedByWhat{});

// The final text screen goes to standard output when nothing else does, and only then.
TEST(StandardOutput, TextDumpThereIsPrintedOnce) {
  sound_fixtures::TempFolder folder;
  const std::string program = std::string("'") + SL_DATA_DIR + "/silver-lagoon' --headless --data-dir '" +
                              SL_DATA_DIR + "' --keys '3 0 +5 q' --time-of-day 100";
  const std::string command = "cd '" + folder.path().string() + "' && " + program +
                              " --text-dump - >dumped 2>errors && " + program + " >printed 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder / "errors");
  const std::string dumped = ReadFile(folder / "dumped");
  EXPECT_EQ(std::count(dumped.begin(), dumped.end(), '\n'), 51) << "25 lines, a blank one, 25 lines";
  EXPECT_NE(ReadFile(folder / "printed").find("Silver Lagoon"), std::string::npos);
}

// Standard output is an output like any other: a failure to write there ends the run with status
// 1 and the reason, a pipe whose reader has gone as well (not a death by SIGPIPE), and an output
// aimed at a closed standard output is refused.
TEST(StandardOutput, FailuresThereAreSaid) {
  sound_fixtures::TempFolder folder;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);  // nobody will read: the first write fails
  const std::string program = std::string("'") + SL_DATA_DIR + "/silver-lagoon' --headless --data-dir '" + SL_DATA_DIR +
                              "' --keys '3 0 +5 q'";
  struct Case {
    const char* what;
    std::string command;
    int status;
    const char* reason;
  };
  for (const Case& c : {Case{"a full disk", program + " >/dev/full", 1, "No space left on device"},
                        Case{"a pipe nobody reads", program + " >&" + std::to_string(pipe_ends[1]), 1, "Broken pipe"},
                        Case{"a WAV there once it is closed", program + " --stop-after 1 --wav - >&-", 2,
                             "standard output is closed"},
                        Case{"the help on a full disk", program + " --help >/dev/full", 1, "No space left on device"}}) {
    const int status = std::system((c.command + " 2>'" + (folder / "errors") + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.what;
    EXPECT_NE(ReadFile(folder / "errors").find(c.reason), std::string::npos) << c.what << ": " << ReadFile(folder / "errors");
  }
  close(pipe_ends[1]);
}

}  // namespace

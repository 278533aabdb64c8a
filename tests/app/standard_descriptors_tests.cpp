// SPDX-License-Identifier: GPL-2.0-or-later
// The program started with one of descriptors 0-2 closed: its own files never take their
// numbers, so a message for standard error never lands in the tune.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

struct ClosedDescriptor {
  const char* what;
  const char* redirection;
};

void PrintTo(const ClosedDescriptor& c, std::ostream* out) { *out << c.redirection; }

class StartedWith : public ::testing::TestWithParam<ClosedDescriptor> {};

TEST_P(StartedWith, ClosedDescriptorLeavesTheTuneAsItWas) {
  sound_fixtures::TempFolder folder;
  for (const char* name : {"SB16.MSE", "ORCHSTM.GDM"})
    fs::copy_file(fs::path(SL_DATA_DIR) / name, folder / name);
  const std::string tune = ReadFile(folder / "ORCHSTM.GDM");
  // SB16 music, and a screenshot that cannot be written: a message on standard error, the run
  // ended there with status 1 and the end's text dump still taken.
  const std::string command = "cd '" + folder.path().string() + "' && '" + SL_DATA_DIR +
                              "/silver-lagoon' --headless --keys '3 5 9 8 7 3' --stop-after 3"
                              " --screenshot 2:SB16.MSE/x.png --text-dump end.txt " +
                              GetParam().redirection;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(folder / "ORCHSTM.GDM"), tune);
  EXPECT_EQ(ReadFile(folder / "end.txt"), "graphics\n") << "the text dump, taken in the scene";
}

INSTANTIATE_TEST_SUITE_P(Descriptors, StartedWith,
                         ::testing::Values(ClosedDescriptor{"input", "0<&-"},
                                           ClosedDescriptor{"output", "1>&-"},
                                           ClosedDescriptor{"error", "2>&-"},
                                           ClosedDescriptor{"all", "0<&- 1>&- 2>&-"}),
                         testing_support::NamedByWhat{});

}  // namespace

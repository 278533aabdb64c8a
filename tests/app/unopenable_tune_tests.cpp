// SPDX-License-Identifier: GPL-2.0-or-later
// A tune the PC can neither open nor create ends the demo with its message on the screen; the
// run's captures still hold the run to that moment, and standard error says once why.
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

struct Tune {
  const char* what;
  void (*make)(const fs::path& tune);
  const char* reason;
  bool as_another_user = false;  // the superuser reads any file: the run is nobody's then
};
void PrintTo(const Tune& c, std::ostream* out) { *out << c.what; }

class UnopenableTune : public ::testing::TestWithParam<Tune> {};

TEST_P(UnopenableTune, KeepsTheCapturesAndSaysWhyOnce) {
  sound_fixtures::TempFolder folder;
  const fs::path data = folder / "data";
  fs::create_directory(data);
  fs::copy_file(fs::path(SL_DATA_DIR) / "SB16.MSE", data / "SB16.MSE");
  GetParam().make(data / "ORCHSTM.GDM");
  const bool other = GetParam().as_another_user && geteuid() == 0;
  if (other) {
    for (const fs::path& open_to_all : {folder.path(), data}) {
      fs::permissions(open_to_all, fs::perms::all, fs::perm_options::replace);
    }
  }
  const std::string user = other ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string command = std::string("cd '") + folder.path().string() + "' && " + user + "'" + SL_DATA_DIR +
                              "/silver-lagoon' --headless --data-dir data --keys '+1 3 +1 5 9 8 7 3' --time-of-day 100"
                              " --wav m.wav --video v.y4m --text-dump end.txt >/dev/null 2>errors";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string errors = ReadFile(folder / "errors");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("cannot open or create the tune ORCHSTM.GDM"), std::string::npos) << errors;
  EXPECT_NE(errors.find(GetParam().reason), std::string::npos) << errors;
  // The WAV whole, if short: the music was to start when the demo ended; the video holds the
  // two seconds of the set-up.
  const std::string wav = ReadFile(folder / "m.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_GE(fs::file_size(folder / "v.y4m"), 2 * 70 * (6 + 640 * 480 * 3u));
  EXPECT_NE(ReadFile(folder / "end.txt").find("Cannot open or create ORCHSTM.GDM"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Tunes, UnopenableTune,
    ::testing::Values(Tune{"a_folder", [](const fs::path& tune) { fs::create_directory(tune); }, "Is a directory"},
                      Tune{"unreadable_as_a_normal_user",
                           [](const fs::path& tune) {
                             std::ofstream(tune) << "GDM";
                             fs::permissions(tune, fs::perms::none, fs::perm_options::replace);
                           },
                           "Permission denied", true},
                      Tune{"a_dangling_symlink",
                           [](const fs::path& tune) { fs::create_symlink(tune.parent_path() / "gone.gdm", tune); },
                           "a dangling symbolic link"}),
    testing_support::NamedByWhat{});

}  // namespace

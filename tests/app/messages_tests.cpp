// SPDX-License-Identifier: GPL-2.0-or-later
// What the program says when a file lets it down: standard error names the file by what it is
// and gives the reason, and the emulated screen keeps the demo's own words.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/case_name.hpp"
#include "support/sound_files.hpp"

namespace {

namespace fs = std::filesystem;
using sound_fixtures::TempFolder;

constexpr const char* kSb16Keys = "3 5 9 8 7 3";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A data folder in a folder of the test's own, which another user may look into.
struct DataFolder {
  DataFolder() {
    fs::create_directory(data());
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(data(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  fs::path data() const { return folder.path() / "data"; }
  void CopyDemoFile(const char* name) const { fs::copy_file(fs::path(SL_DATA_DIR) / name, data() / name); }
  TempFolder folder;
};

struct Letdown {
  const char* what;
  std::function<void(const DataFolder&)> files;
  // The run's options besides --headless and --data-dir; "OUT" stands for the test's folder.
  std::string options;
  int status;
  const char* error_line;  // on standard error; "DATA" and "OUT" stand for the folders
  const char* screen;      // in the final text screen on standard output (any when empty)
  bool as_another_user = false;  // a file of mode 000 stops only a user other than root
};
void PrintTo(const Letdown& c, std::ostream* out) { *out << c.what; }

std::string Filled(std::string text, const DataFolder& folders) {
  for (const auto& [name, path] : {std::pair{std::string("DATA"), folders.data()},
                                   std::pair{std::string("OUT"), folders.folder.path()}}) {
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), path.string());
  }
  return text;
}

class FileLetdown : public ::testing::TestWithParam<Letdown> {};

TEST_P(FileLetdown, IsSaidByWhatItIsWithTheReason) {
  const Letdown& letdown = GetParam();
  const DataFolder folders;
  letdown.files(folders);
  // The superuser runs the program as nobody, whom a mode of 000 keeps out.
  const std::string user = letdown.as_another_user && geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string command = user + "'" + SL_DATA_DIR + "/silver-lagoon' --headless --data-dir '" +
                              folders.data().string() + "' " + Filled(letdown.options, folders) + " >'" +
                              (folders.folder / "out") + "' 2>'" + (folders.folder / "err") + "' </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), letdown.status) << command;
  const std::string error = Contents(folders.folder / "err");
  EXPECT_NE(error.find(Filled(letdown.error_line, folders)), std::string::npos) << error;
  EXPECT_NE(Contents(folders.folder / "out").find(letdown.screen), std::string::npos) << Contents(folders.folder / "out");
}

const std::string kSb16Run = std::string("--keys '") + kSb16Keys + "' --stop-after 10";

INSTANTIATE_TEST_SUITE_P(
    Messages, FileLetdown,
    ::testing::Values(
        Letdown{"a text screenshot that cannot be written", [](const DataFolder&) {},
                "--keys '3 0' --stop-after 3 --screenshot 1:OUT/no/x.txt", 1,
                "cannot write the screenshot OUT/no/x.txt: No such file or directory", ""},
        Letdown{"a card driver file missing", [](const DataFolder&) {}, kSb16Run, 0,
                "no card driver file SB16.MSE in the data folder DATA (see --data-dir)",
                "Unknown error on MSE startup 42"},
        Letdown{"a card driver file no one may read",
                [](const DataFolder& f) {
                  f.CopyDemoFile("SB16.MSE");
                  fs::permissions(f.data() / "SB16.MSE", fs::perms::none);
                },
                kSb16Run, 0, "cannot read the card driver file SB16.MSE in the data folder DATA: Permission denied",
                "Unknown error on MSE startup 53", true},
        Letdown{"a card driver file that is a folder",
                [](const DataFolder& f) { fs::create_directory(f.data() / "SB16.MSE"); }, kSb16Run, 0,
                "cannot read the card driver file SB16.MSE in the data folder DATA: Is a directory",
                "MSE disk read failure"},
        Letdown{"a card driver file that is a link to itself",
                [](const DataFolder& f) { fs::create_symlink("SB16.MSE", f.data() / "SB16.MSE"); }, kSb16Run, 0,
                "cannot read the card driver file SB16.MSE in the data folder DATA: Too many levels of symbolic links",
                "Unknown error on MSE startup 80"},
        Letdown{"a tune that is a dangling symbolic link",
                [](const DataFolder& f) {
                  f.CopyDemoFile("SB16.MSE");
                  fs::create_symlink("gone.gdm", f.data() / "ORCHSTM.GDM");
                },
                kSb16Run, 1, "", "Cannot open or create ORCHSTM.GDM: a dangling symbolic link to gone.gdm"}),
    testing_support::NamedByWhat{});

}  // namespace

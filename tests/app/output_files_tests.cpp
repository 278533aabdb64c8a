// SPDX-License-Identifier: GPL-2.0-or-later
// Outputs that would overwrite the demo's own files or one another are refused before the run.
#include "app/output_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/sound_files.hpp"

namespace {

namespace fs = std::filesystem;
using sound_fixtures::TempFolder;

// A data folder with the demo's files and a folder for outputs beside it.
struct Folders {
  // PAS.MSE is left out on purpose: the case of a driver file not there yet needs a name that has
  // no file behind it. One byte is enough for the others, as the cases are about which file a path
  // reaches.
  Folders() {
    for (const char* name : {"SB16.MSE", "GUS.MSE", "ORCHSTM.GDM"}) data.Write(name, std::string_view("x"));
    // The links are made in here, and out/../GUS.MSE can only be followed while out exists.
    fs::create_directory(data / "out");
  }
  TempFolder data;
};

// The arguments come from a function because the cases are built before any test body runs, when
// there is no folder yet to put in a path.
struct ClashCase {
  const char* what;
  // The arguments for the folders, and what the message must name (empty: no clash).
  std::function<std::vector<std::string>(const Folders&)> args;
  const char* names;
};

void PrintTo(const ClashCase& c, std::ostream* out) { *out << c.what; }

class Outputs : public ::testing::TestWithParam<ClashCase> {};

// The order matters: the folders exist first, then args() makes any links its case needs, and only
// then are the paths parsed and checked. Each case has folders of its own, so a link made for one
// is not there for the next.
TEST_P(Outputs, AreCheckedAgainstTheDemosFilesAndEachOther) {
  const Folders folders;
  const app::ParseResult parsed = app::ParseCommandLine(GetParam().args(folders));
  const auto* parsed_options = std::get_if<app::Options>(&parsed);
  ASSERT_NE(parsed_options, nullptr);
  app::Options options = *parsed_options;
  // No case passes a data folder, so without this the outputs would not be compared with the files
  // written above.
  options.data_folder = folders.data.path();
  const std::optional<std::string> clash = app::OutputClash(options);
  // An empty name needs its own branch: find("") matches at 0 in any message, so a wrongly
  // reported clash would pass.
  if (std::string(GetParam().names).empty()) {
    EXPECT_EQ(clash, std::nullopt);
  } else {
    ASSERT_TRUE(clash.has_value());
    EXPECT_NE(clash->find(GetParam().names), std::string::npos) << *clash;
  }
}

std::string In(const Folders& f, const char* name) { return f.data / name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Outputs,
    ::testing::Values(
        ClashCase{"wav over the tune", [](const Folders& f) { return std::vector<std::string>{"--wav", In(f, "ORCHSTM.GDM")}; },
                  "ORCHSTM.GDM"},
        ClashCase{"video over a driver file", [](const Folders& f) { return std::vector<std::string>{"--video", In(f, "SB16.MSE")}; },
                  "SB16.MSE"},
        ClashCase{"text dump over a driver by another path",
                  [](const Folders& f) { return std::vector<std::string>{"--text-dump", In(f, "out/../GUS.MSE")}; },
                  "GUS.MSE"},
        ClashCase{"text dump through a symbolic link to the tune",
                  [](const Folders& f) {
                    // The target comes first, the new link second. The path given ends in
                    // link.txt, yet the message has to name ORCHSTM.GDM.
                    fs::create_symlink(f.data / "ORCHSTM.GDM", f.data.path() / "out" / "link.txt");
                    return std::vector<std::string>{"--text-dump", In(f, "out/link.txt")};
                  },
                  "ORCHSTM.GDM"},
        ClashCase{"a driver file not there yet", [](const Folders& f) { return std::vector<std::string>{"--wav", In(f, "PAS.MSE")}; },
                  "PAS.MSE"},
        ClashCase{"video and wav one path",
                  [](const Folders& f) { return std::vector<std::string>{"--video", In(f, "out/a"), "--wav", In(f, "out/a")}; },
                  "two outputs"},
        ClashCase{"wav and text dump one file by a hard link",
                  [](const Folders& f) {
                    // A hard link can only be made to a file that exists.
                    f.data.Write("out/a.wav", std::string_view(""));
                    // Neither name leads to the other, so resolving the paths still leaves two
                    // different ones; only the identity of the file shows the clash.
                    fs::create_hard_link(f.data.path() / "out" / "a.wav", f.data.path() / "out" / "b.txt");
                    return std::vector<std::string>{"--wav", In(f, "out/a.wav"), "--text-dump", In(f, "out/b.txt")};
                  },
                  "two outputs"},
        ClashCase{"one screenshot file at two moments",
                  [](const Folders& f) {
                    // The paths are equal and only the moments before the colon, 1 and 2, differ.
                    return std::vector<std::string>{"--screenshot", "1:" + In(f, "out/s.png"), "--screenshot", "2:" + In(f, "out/s.png")};
                  },
                  "two outputs"},
        ClashCase{"every output its own file",
                  [](const Folders& f) {
                    // One output of each kind, all to different files: this case fails if the
                    // check refuses too much.
                    return std::vector<std::string>{"--video", In(f, "out/v.y4m"), "--wav", In(f, "out/m.wav"),
                                                    "--screenshot", "1:" + In(f, "out/s.png"), "--text-dump", In(f, "out/e.txt")};
                  },
                  ""}),
    testing_support::NamedByWhat{});

}  // namespace

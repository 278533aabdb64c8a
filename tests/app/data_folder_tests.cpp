// SPDX-License-Identifier: GPL-2.0-or-later
// The data folder is the first of: --data-dir, the current folder when it holds any of the
// demo's files, the program's own folder likewise, the installed folder beside the program's,
// the configured one.
#include "app/data_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/sound_files.hpp"

namespace {

namespace fs = std::filesystem;
using app::DataFolderSource;
using sound_fixtures::TempFolder;

// What exists in a small tree: a current folder, a program in prefix/games/ with its data in
// prefix/share/games/silver-lagoon/, and a configured folder elsewhere.
struct Tree {
  std::optional<std::string> chosen;       // relative to the tree: --data-dir
  std::vector<std::string> files;          // relative to the tree; "name->target" a link
  std::vector<std::string> folders;        // relative to the tree
  bool program_known = true;
};

struct FolderCase {
  const char* what;
  Tree tree;
  DataFolderSource source;
  const char* folder;  // relative to the tree; for a refused --data-dir, what the reason says
  bool refused = false;
};
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.what; }

class DataFolderOrder : public testing::TestWithParam<FolderCase> {};

TEST_P(DataFolderOrder, PicksTheFirstPlaceThatHoldsTheDemo) {
  const TempFolder root;
  const Tree& tree = GetParam().tree;
  for (const char* folder : {"current", "prefix/games", "configured"}) fs::create_directories(root.path() / folder);
  for (const std::string& folder : tree.folders) fs::create_directories(root.path() / folder);
  for (const std::string& file : tree.files) {
    const std::size_t arrow = file.find("->");
    if (arrow == std::string::npos) {
      root.Write(file, std::string_view("x"));
    } else {
      fs::create_symlink(file.substr(arrow + 2), root.path() / file.substr(0, arrow));
    }
  }
  app::DataFolderPlaces places;
  if (tree.chosen) places.chosen = root.path() / *tree.chosen;
  places.current = root.path() / "current";
  if (tree.program_known) places.program = root.path() / "prefix/games/silver-lagoon";
  places.installed_relative = "../share/games/silver-lagoon";
  places.configured = root.path() / "configured";

  const app::DataFolderChoice choice = app::FindDataFolder(places);
  if (GetParam().refused) {
    const auto* reason = std::get_if<std::string>(&choice);
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(reason->find("--data-dir"), std::string::npos) << *reason;
    EXPECT_NE(reason->find(GetParam().folder), std::string::npos) << *reason;
    return;
  }
  const auto* found = std::get_if<app::DataFolder>(&choice);
  ASSERT_NE(found, nullptr) << std::get<std::string>(choice);
  EXPECT_EQ(found->source, GetParam().source);
  EXPECT_EQ(found->folder.lexically_normal(), (root.path() / GetParam().folder).lexically_normal());
}

constexpr const char* kInstalled = "prefix/share/games/silver-lagoon";

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderOrder,
    testing::Values(
        FolderCase{"chosen before a current folder with the tune",
                   {"mine", {"current/ORCHSTM.GDM"}, {"mine", kInstalled}},
                   DataFolderSource::Chosen, "mine"},
        FolderCase{"chosen even when empty",
                   {"mine", {}, {"mine"}}, DataFolderSource::Chosen, "mine"},
        FolderCase{"chosen folder missing", {"nowhere", {"current/SB16.MSE"}, {kInstalled}},
                   DataFolderSource::Chosen, "nowhere", true},
        FolderCase{"chosen is a file", {"plain", {"plain"}, {}},
                   DataFolderSource::Chosen, "is not a folder", true},
        FolderCase{"chosen is a dangling link", {"link", {"link->nowhere"}, {}},
                   DataFolderSource::Chosen, "link", true},
        FolderCase{"current with the tune only", {{}, {"current/ORCHSTM.GDM"}, {kInstalled}},
                   DataFolderSource::Current, "current"},
        FolderCase{"current with one driver only", {{}, {"current/PAS.MSE"}, {kInstalled}},
                   DataFolderSource::Current, "current"},
        FolderCase{"current with a dangling link as the tune", {{}, {"current/ORCHSTM.GDM->gone"}, {kInstalled}},
                   DataFolderSource::Current, "current"},
        FolderCase{"current with other files only",
                   {{}, {"current/notes.txt", "current/sb16.mse"}, {kInstalled}},
                   DataFolderSource::Installed, kInstalled},
        FolderCase{"the program's own folder with the demo (a build tree)",
                   {{}, {"prefix/games/SB16.MSE"}, {kInstalled}},
                   DataFolderSource::BesideProgram, "prefix/games"},
        FolderCase{"installed beside the program", {{}, {}, {kInstalled}},
                   DataFolderSource::Installed, kInstalled},
        FolderCase{"nothing installed: the configured folder", {{}, {}, {}},
                   DataFolderSource::Configured, "configured"},
        FolderCase{"program unknown: the configured folder", {{}, {}, {kInstalled}, false},
                   DataFolderSource::Configured, "configured"}),
    testing_support::NamedByWhat());

// The program as built: it knows where it is and where it would be installed.
TEST(InstalledPlaces, KnowTheProgramAndTheConfiguredFolder) {
  const app::DataFolderPlaces places = app::InstalledPlaces(std::nullopt);
  EXPECT_EQ(places.program.filename(), "app_tests");
  EXPECT_TRUE(places.installed_relative.is_relative());
  EXPECT_TRUE(places.configured.is_absolute());
  EXPECT_FALSE(places.chosen);
}

}  // namespace

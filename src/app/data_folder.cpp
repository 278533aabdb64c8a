// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/data_folder.hpp"

#include <string_view>
#include <system_error>

#include "flow/setup_dialogue.hpp"
#include "sound/sound.hpp"

#ifndef SL_INSTALLED_DATA_RELATIVE
// Each default holds only when the build does not define the macro itself. This one is joined to
// the program's folder in FindDataFolder.
#define SL_INSTALLED_DATA_RELATIVE "../share/games/silver-lagoon"
#endif
#ifndef SL_INSTALLED_DATA_DIR
#define SL_INSTALLED_DATA_DIR "/usr/local/share/games/silver-lagoon"
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

// A path that cannot be examined counts as no folder; the error_code overload keeps it from
// throwing.
bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// symlink_status looks at the entry itself and does not follow it, so a link whose target is gone
// still counts.
bool Names(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

bool HoldsDemoFiles(const fs::path& folder) {
  if (Names(folder / sound::kMusicModuleFile)) return true;
  for (const std::string_view driver : flow::kSoundDriverFiles) {
    if (Names(folder / driver)) return true;
  }
  return false;
}

DataFolderPlaces InstalledPlaces(std::optional<fs::path> chosen) {
  DataFolderPlaces places;
  places.chosen = std::move(chosen);
  std::error_code error;
  // On failure the path is cleared, and FindDataFolder then skips both places that depend on it.
  places.program = fs::read_symlink("/proc/self/exe", error);
  if (error) places.program.clear();
  places.installed_relative = SL_INSTALLED_DATA_RELATIVE;
  places.configured = SL_INSTALLED_DATA_DIR;
  return places;
}

DataFolderChoice FindDataFolder(const DataFolderPlaces& places) {
  if (places.chosen) {
    const fs::path& chosen = *places.chosen;
    std::error_code error;
    // One status serves both tests below, so the two messages speak of the same moment.
    const fs::file_status status = fs::status(chosen, error);
    if (!fs::exists(status)) return "--data-dir: there is no folder '" + chosen.string() + "'";
    if (!fs::is_directory(status)) return "--data-dir: '" + chosen.string() + "' is not a folder";
    return DataFolder{chosen, DataFolderSource::Chosen};
  }
  if (HoldsDemoFiles(places.current)) return DataFolder{places.current, DataFolderSource::Current};
  if (!places.program.empty()) {
    // A build tree keeps the demo's files beside the program.
    const fs::path program_folder = places.program.parent_path();
    if (HoldsDemoFiles(program_folder)) return DataFolder{program_folder, DataFolderSource::BesideProgram};
    // Resolved as text only: /opt/x/bin with ../share/games/silver-lagoon gives
    // /opt/x/share/games/silver-lagoon.
    const fs::path installed = (program_folder / places.installed_relative).lexically_normal();
    if (IsFolder(installed)) return DataFolder{installed, DataFolderSource::Installed};
  }
  // Returned without a look at the disk, so the caller may get a folder that does not exist.
  return DataFolder{places.configured, DataFolderSource::Configured};
}

}  // namespace app

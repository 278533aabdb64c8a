// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the demo's files (the card drivers and the tune) are read from: the folder named on the
// command line; else the current folder when it holds any of them, as the original was run;
// else the installed data folder, found from the program's own place so that an installed tree
// can be moved, with the folder configured at build time as the last resort.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace app {

enum class DataFolderSource { Chosen, Current, BesideProgram, Installed, Configured };

struct DataFolder {
  std::filesystem::path folder;
  DataFolderSource source = DataFolderSource::Configured;
};

// The places looked at, in order; tests give their own.
struct DataFolderPlaces {
  std::optional<std::filesystem::path> chosen;  // --data-dir
  std::filesystem::path current = ".";
  std::filesystem::path program;  // the running program's file; empty when unknown
  // The installed data folder relative to the program's folder, and in full.
  std::filesystem::path installed_relative;
  std::filesystem::path configured;
};

// The places of this program as built and installed.
DataFolderPlaces InstalledPlaces(std::optional<std::filesystem::path> chosen);

// Why the chosen folder cannot be used (a bad command line), or the folder to use.
using DataFolderChoice = std::variant<DataFolder, std::string>;
DataFolderChoice FindDataFolder(const DataFolderPlaces& places);

// True when `folder` holds any of the demo's files, even as a dangling link.
bool HoldsDemoFiles(const std::filesystem::path& folder);

}  // namespace app

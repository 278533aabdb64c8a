// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/data_folder.hpp"
#include "app/output_files.hpp"
#include "platform/program_exit.hpp"
#include "platform/standard_descriptors.hpp"
#include "app/program.hpp"

namespace {

// "-" names standard output, as in most tools that write files. Standard output carries one
// of them at most, and none when it was closed: the reason why not.
std::optional<std::string> NameStandardOutput(app::Options& options, bool output_closed) {
  // Collects the outputs that end up on standard output, after "-" has been turned into a path.
  std::vector<std::string> there;
  const auto named = [&there](std::string& file) {
    // Changed in place through the reference, so the code that runs later sees an ordinary path
    // and needs no special case for "-".
    if (file == "-") file = "/dev/stdout";
    if (platform::NamesStandardOutput(file)) there.push_back(file);
  };
  named(options.video_file);
  named(options.wav_file);
  for (app::Screenshot& shot : options.screenshots) named(shot.file);
  // Tested before the count, since even a single output has nowhere to go when the descriptor was
  // closed.
  if (!there.empty() && output_closed) return "standard output is closed, and " + there.front() + " is aimed at it";
  if (there.size() < 2) return std::nullopt;
  return "standard output can carry one output, and " + std::to_string(there.size()) + " are aimed at it";
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before anything opens a file. POSIX gives out the lowest free descriptor, so a file
  // opened while standard output is closed, such as a key script read during parsing, could take
  // its number.
  const platform::ClosedDescriptors closed = platform::FillStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const app::ParseResult parsed = app::ParseCommandLine(args);
  if (const auto* bad = std::get_if<app::BadCommandLine>(&parsed)) {
    app::PrintFailure(bad->message + " (try --help)");
    return platform::kExitBadCommandLine;
  }
  // Answered before the data folder and the outputs are looked at, so trouble with those cannot
  // keep the help from being shown.
  if (std::holds_alternative<app::ShowHelp>(parsed) || std::holds_alternative<app::ShowVersion>(parsed)) {
    const std::string text = std::holds_alternative<app::ShowHelp>(parsed)
                                 ? app::HelpText()
                                 : std::string(app::kProgramName) + " " + SL_VERSION_TEXT + "\n" +
                                       "Copyright (C) 2026 the Silver Lagoon port authors\n"
                                       "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/old-licenses/gpl-2.0.html>\n"
                                       "This is free software: you are free to change and redistribute it.\n"
                                       "There is NO WARRANTY, to the extent permitted by law.\n";
    // A failed write, to a full disk for example, must not end with the status for success.
    if (platform::Result<void> written = platform::WriteStandardOutput(text); !written) {
      app::PrintFailure(written.failure().reason);
      return platform::kExitPlatformFailure;
    }
    return platform::kExitNormal;
  }
  // A copy, because the steps below fill in what parsing left open: the real path for "-" and the
  // data folder.
  app::Options options = std::get<app::Options>(parsed);
  if (const std::optional<std::string> crowded = NameStandardOutput(options, closed.output)) {
    app::PrintFailure(*crowded + " (try --help)");
    return platform::kExitBadCommandLine;
  }
  const app::DataFolderChoice data = app::FindDataFolder(app::InstalledPlaces(options.data_dir));
  if (const auto* bad_folder = std::get_if<std::string>(&data)) {
    app::PrintFailure(*bad_folder + " (try --help)");
    return platform::kExitBadCommandLine;
  }
  options.data_folder = std::get<app::DataFolder>(data).folder;
  // Runs after both of those steps, so it compares the outputs under their final names and knows
  // the data folder.
  if (const std::optional<std::string> clash = app::OutputClash(options)) {
    app::PrintFailure(*clash + " (try --help)");
    return platform::kExitBadCommandLine;
  }
  return app::RunProgram(options);
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/output_files.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "flow/setup_dialogue.hpp"
#include "sound/sound.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// Two names of one file: the same device and inode when both exist, else the same path once
// made absolute and its symbolic links resolved.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  const fs::path resolved_a = fs::weakly_canonical(fs::absolute(a, error), error);
  const fs::path resolved_b = fs::weakly_canonical(fs::absolute(b, error), error);
  return !resolved_a.empty() && resolved_a == resolved_b;
}

std::vector<fs::path> DemoFiles(const fs::path& data_folder) {
  std::vector<fs::path> files;
  for (const std::string_view driver : flow::kSoundDriverFiles) files.push_back(data_folder / driver);
  files.push_back(data_folder / sound::kMusicModuleFile);
  return files;
}

}  // namespace

std::optional<std::string> OutputClash(const Options& options) {
  std::vector<fs::path> outputs;
  for (const Screenshot& shot : options.screenshots) outputs.emplace_back(shot.file);
  if (!options.video_file.empty()) outputs.emplace_back(options.video_file);
  if (!options.wav_file.empty()) outputs.emplace_back(options.wav_file);

  const std::vector<fs::path> inputs = DemoFiles(options.data_folder);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (const fs::path& input : inputs) {
      if (SameFile(outputs[i], input)) {
        return "the output '" + outputs[i].string() + "' would overwrite the demo's file " +
               input.filename().string();
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (SameFile(outputs[i], outputs[j])) {
        // Appended, not "'" + string: GCC 12 at -O3 warns falsely of overlapping copies there.
        return std::string("'").append(outputs[j].string()).append("' and '").append(outputs[i].string()) +
               "' are one file, named for two outputs";
      }
    }
  }
  return std::nullopt;
}

}  // namespace app

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/output_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "flow/setup_dialogue.hpp"
#include "platform/file_identity.hpp"
#include "sound/sound.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// What tells two names of one file: the same device and inode when both exist, else the same
// path once made absolute and its symbolic links resolved. Each name is looked up once, so
// thousands of outputs cost thousands of lookups, not millions.
struct NamedFile {
  fs::path name;
  fs::path resolved;  // empty when it could not be resolved: then it matches by identity only
  std::optional<platform::FileIdentity> identity;
};

NamedFile Resolve(fs::path name) {
  std::error_code error;
  NamedFile file;
  file.resolved = fs::weakly_canonical(fs::absolute(name, error), error);
  file.identity = platform::IdentityOf(name.string());
  file.name = std::move(name);
  return file;
}

// The files met so far, each found by either key with one lookup.
class MetFiles {
 public:
  // The first file met that `file` is a name of.
  std::optional<std::size_t> Find(const NamedFile& file) const {
    std::optional<std::size_t> first;
    const auto take = [&first](std::size_t index) {
      first = std::min(first.value_or(index), index);
    };
    if (const auto by_path = by_path_.find(file.resolved.string());
        !file.resolved.empty() && by_path != by_path_.end())
      take(by_path->second);
    if (file.identity) {
      if (const auto by_identity = by_identity_.find(*file.identity);
          by_identity != by_identity_.end())
        take(by_identity->second);
    }
    return first;
  }
  void Add(const NamedFile& file, std::size_t index) {
    if (!file.resolved.empty()) by_path_.emplace(file.resolved.string(), index);  // the first stays
    if (file.identity) by_identity_.emplace(*file.identity, index);
  }

 private:
  std::unordered_map<std::string, std::size_t> by_path_;
  std::unordered_map<platform::FileIdentity, std::size_t, platform::FileIdentityHash> by_identity_;
};

std::vector<NamedFile> DemoFiles(const fs::path& data_folder) {
  std::vector<NamedFile> files;
  for (const std::string_view driver : flow::kSoundDriverFiles)
    files.push_back(Resolve(data_folder / driver));
  files.push_back(Resolve(data_folder / sound::kMusicModuleFile));
  return files;
}

}  // namespace

std::optional<std::string> OutputClash(const Options& options) {
  std::vector<fs::path> names;
  for (const Screenshot& shot : options.screenshots) names.emplace_back(shot.file);
  if (!options.video_file.empty()) names.emplace_back(options.video_file);
  if (!options.wav_file.empty()) names.emplace_back(options.wav_file);

  const std::vector<NamedFile> inputs = DemoFiles(options.data_folder);
  MetFiles demo_files;
  for (std::size_t i = 0; i < inputs.size(); ++i) demo_files.Add(inputs[i], i);
  std::vector<NamedFile> outputs;
  outputs.reserve(names.size());
  MetFiles earlier_outputs;
  for (fs::path& name : names) {
    const NamedFile& output = outputs.emplace_back(Resolve(std::move(name)));
    if (const std::optional<std::size_t> input = demo_files.Find(output)) {
      return "the output '" + output.name.string() + "' would overwrite the demo's file " +
             inputs[*input].name.filename().string();
    }
    if (const std::optional<std::size_t> earlier = earlier_outputs.Find(output)) {
      // Appended, not "'" + string: GCC 12 at -O3 warns falsely of overlapping copies there.
      return std::string("'")
                 .append(outputs[*earlier].name.string())
                 .append("' and '")
                 .append(output.name.string()) +
             "' are one file, named for two outputs";
    }
    earlier_outputs.Add(output, outputs.size() - 1);
  }
  return std::nullopt;
}

}  // namespace app

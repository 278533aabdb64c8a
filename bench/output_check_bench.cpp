// SPDX-License-Identifier: GPL-2.0-or-later
// output_check_bench
// Times the check of a run's output names (none may be a demo file or another output) for 100
// and 1000 --screenshot outputs, new files and files left by an earlier run, and prints how
// the time grows: about tenfold for ten times the outputs when the check is linear.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/output_files.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 9;

app::Options ScreenshotsIn(const fs::path& folder, int count) {
  app::Options options;
  options.data_folder = folder / "data";
  for (int i = 0; i < count; ++i) {
    app::Screenshot shot;
    shot.at_seconds = i * 0.1;
    shot.file = (folder / "out" / ("shot-" + std::to_string(i) + ".png")).string();
    options.screenshots.push_back(shot);
  }
  return options;
}

// The median of a few rounds, in milliseconds.
double CheckMs(const app::Options& options) {
  (void)app::OutputClash(options);  // the folder's entries in the system's caches first
  std::array<double, kRounds> rounds{};
  for (double& round : rounds) {
    const auto start = std::chrono::steady_clock::now();
    if (app::OutputClash(options)) std::fputs("unexpected clash\n", stderr);
    round =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[kRounds / 2];
}

void Report(const char* what, const fs::path& folder, bool files_exist) {
  std::array<double, 2> ms{};
  const std::array<int, 2> counts = {100, 1000};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const app::Options options = ScreenshotsIn(folder, counts[i]);
    if (files_exist) {
      for (const app::Screenshot& shot : options.screenshots) std::ofstream(shot.file).put('x');
    }
    ms[i] = CheckMs(options);
  }
  std::printf(
      "output check, %s: 100 outputs %.2f ms, 1000 outputs %.2f ms (%.1f times; linear ~10)\n",
      what, ms[0], ms[1], ms[1] / ms[0]);
}

}  // namespace

int main() {
  std::string name = (fs::temp_directory_path() / "output-check-bench.XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) {
    std::perror("output_check_bench: mkdtemp");
    return 1;
  }
  const fs::path folder = name;
  fs::create_directory(folder / "data");
  fs::create_directory(folder / "out");
  Report("new files", folder, false);
  Report("files of an earlier run", folder, true);
  fs::remove_all(folder);
  return 0;
}

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The whole demo on a fresh test PC whose disk is rooted at a data folder.
#include <filesystem>
#include <string>

#include "platform/soundkit/sound_kit.hpp"
#include "support/test_host.hpp"

namespace testing_support {

struct WholeRun : TestPc {
  explicit WholeRun(const std::string& keys, double start_time_of_day_s = 0.0,
                    const std::filesystem::path& data_folder = kBuiltDataFolder)
      : TestPc(data_folder, keys, start_time_of_day_s), kit(host, pc.disk()) {}

  int Run();  // the exit status; 3 when stopped

  platform::soundkit::SoundKit kit;
};

}  // namespace testing_support

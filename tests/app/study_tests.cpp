// SPDX-License-Identifier: GPL-2.0-or-later
// The study controls through whole runs: whatever a user does with pauses, steps, speeds and
// seeks, the captures hold the run as the same keys run straight through would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "platform/hosts/run/run.hpp"
#include "support/scripted_face.hpp"
#include "support/sound_files.hpp"
#include "support/test_host.hpp"

namespace {

namespace fs = std::filesystem;
using platform::hosts::HostAction;
using testing_support::ScriptedFace;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Captured {
  int status = -1;
  std::string wav;
  std::vector<std::string> shots;
  std::vector<std::string> messages;
};

// Screenshots along the run: the set-up, the fade, the scene's start, its drops and typing.
constexpr double kShotsAt[] = {0.3, 2.2, 4.5, 7.0, 9.5, 11.9};

// A run with SB16 music, watched by a face whose user does `steps`, ended by --stop-after.
Captured RunWatched(const std::vector<ScriptedFace::Step>& steps, const std::string& keys, double stop_after_s,
                    const fs::path& folder, const std::string& name) {
  platform::hosts::RunOptions options;
  options.keys = testing_support::Keys(keys);
  options.stop_after_ns = static_cast<std::int64_t>(stop_after_s * 1e9);
  options.wav_file = folder / (name + ".wav");
  for (const double at_s : kShotsAt) {
    options.screenshots.push_back({static_cast<std::int64_t>(at_s * 1e9), folder / (name + std::to_string(at_s) + ".png"),
                                   platform::hosts::ShotFormat::Png});
  }
  options.save_keys_file = folder / (name + ".keys");
  options.time_of_day_s = 3600;
  options.program_version = "1.0.0";
  ScriptedFace face(steps);
  testing_support::RecordingReporter reporter;
  platform::Result<std::unique_ptr<platform::hosts::Run>> run = platform::hosts::Run::Open(face, options, reporter);
  EXPECT_TRUE(run);
  Captured captured;
  captured.status = app::PlayDemo(**run, testing_support::kBuiltDataFolder, 3600);
  run->reset();
  captured.wav = Contents(folder / (name + ".wav"));
  for (const double at_s : kShotsAt) captured.shots.push_back(Contents(folder / (name + std::to_string(at_s) + ".png")));
  captured.messages = face.messages;
  return captured;
}

constexpr const char* kKeys = "3 5 9 8 7 3 +4 q";

class Study : public ::testing::Test {
 protected:
  void SetUp() override {
    straight_ = RunWatched({}, kKeys, 12, folder_.path(), "straight");
    ASSERT_EQ(straight_.status, 3);
    ASSERT_GT(straight_.wav.size(), 1'000'000u);
    for (const std::string& shot : straight_.shots) ASSERT_FALSE(shot.empty());
  }
  void ExpectSameAsStraight(const Captured& run) {
    EXPECT_EQ(run.status, straight_.status);
    EXPECT_TRUE(run.wav == straight_.wav) << "the sound differs";
    for (std::size_t i = 0; i < std::size(kShotsAt); ++i) {
      EXPECT_TRUE(run.shots[i] == straight_.shots[i]) << "the screenshot at " << kShotsAt[i] << " s differs";
    }
  }
  sound_fixtures::TempFolder folder_;
  Captured straight_;
};

TEST_F(Study, PausesStepsAndSpeedsLeaveTheCapturesAsAStraightRun) {
  const Captured watched = RunWatched({{2.0, HostAction::Pause},
                                       {2.0, HostAction::StepForward},
                                       {2.0, HostAction::StepForward},
                                       {2.0, HostAction::Pause},
                                       {4.0, HostAction::Faster},
                                       {5.0, HostAction::Slower},
                                       {5.0, HostAction::Slower},
                                       {6.0, HostAction::NormalSpeed},
                                       {7.0, HostAction::Mute},
                                       {7.5, HostAction::VolumeDown}},
                                      kKeys, 12, folder_.path(), "paused");
  ExpectSameAsStraight(watched);
  EXPECT_NE(std::find(watched.messages.begin(), watched.messages.end(), "paused at 0:02.01"), watched.messages.end());
}

TEST_F(Study, SeeksForwardAndBackLandOnTheRunAsItWouldBe) {
  // The face's user acts at the moments it has shown: after a seek back, at once.
  const Captured watched = RunWatched({{1.0, HostAction::Forward10},   // over the fade and the scene's start
                                       {11.2, HostAction::Back10},     // back into the set-up
                                       {11.2, HostAction::StepBack},   // a retrace back, paused
                                       {11.2, HostAction::Pause},
                                       {11.5, HostAction::ToStart}},
                                      kKeys, 12, folder_.path(), "sought");
  ExpectSameAsStraight(watched);
  for (const char* said : {"to 0:11.01", "back to 0:01.21", "paused at 0:01.21", "1x at 0:01.21", "back to 0:00.01"}) {
    EXPECT_NE(std::find(watched.messages.begin(), watched.messages.end(), said), watched.messages.end()) << said << " among " << testing::PrintToString(watched.messages);
  }
}

TEST_F(Study, SavedKeysGiveTheSameRunAgain) {
  const Captured first = RunWatched({{5.0, HostAction::Back10}}, kKeys, 12, folder_.path(), "first");
  ExpectSameAsStraight(first);
  const std::string saved = Contents(folder_ / "first.keys");
  ASSERT_NE(saved.find("# time of day: 3600.000000\n# CPU class: P60\n3 5 9 8 7 3 +4 q\n"), std::string::npos) << saved;
  platform::Result<platform::KeyScript> replayed =
      platform::KeyScript::Parse(platform::KeyScript::WithoutComments(saved));
  ASSERT_TRUE(replayed) << replayed.failure().reason;
  const std::string again = Contents(folder_ / "straight.keys");
  EXPECT_EQ(saved.substr(saved.find('\n', saved.find("CPU class")) + 1), again.substr(again.find('\n', again.find("CPU class")) + 1));
}

}  // namespace

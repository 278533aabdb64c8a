// SPDX-License-Identifier: GPL-2.0-or-later
// The study controls through whole runs: whatever a user does with pauses, steps, speeds and
// seeks, the captures hold the run as the same keys run straight through would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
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
// `heard` (may be null) gets what the face's speaker is handed.
Captured RunWatched(const std::vector<ScriptedFace::Step>& steps, const std::string& keys, double stop_after_s,
                    const fs::path& folder, const std::string& name, ScriptedFace::Heard* heard = nullptr) {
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
  ScriptedFace face = heard ? ScriptedFace(steps, *heard) : ScriptedFace(steps);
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
    straight_ = RunWatched({}, kKeys, 12, folder_.path(), "straight", &straight_heard_);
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
  ScriptedFace::Heard straight_heard_;
};

double Rms(std::span<const std::int16_t> samples) {
  double sum = 0;
  for (const std::int16_t sample : samples) sum += static_cast<double>(sample) * sample;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST_F(Study, AtNormalSpeedTheSpeakerIsHandedTheCapturedSamples) {
  constexpr std::size_t kWavHeaderBytes = 44;
  const std::string played(reinterpret_cast<const char*>(straight_heard_.samples.data()),
                           straight_heard_.samples.size() * sizeof(std::int16_t));
  EXPECT_TRUE(played == straight_.wav.substr(kWavHeaderBytes)) << "the speaker heard other samples than the WAV holds";
}

// From the first retrace on, the run goes at another speed: from 1/2x to 2x the speaker is
// handed the music stretched to last as long as the run does in wall time (what the stretcher
// still holds at the end is short of it); beyond, nothing but silence. The WAV stays the 1x one.
TEST_F(Study, TheSpeakerHearsTheMusicStretchedToWallTimeFromHalfToTwiceTheSpeed) {
  struct Case {
    const char* speed;
    std::vector<HostAction> actions;
    double wall_per_virtual;  // 0: silence
  };
  const Case cases[] = {
      {"1/2x", {HostAction::Slower}, 2.0},
      {"2x", {HostAction::Faster}, 0.5},
      {"1/4x", {HostAction::Slower, HostAction::Slower}, 0},
      {"4x", {HostAction::Faster, HostAction::Faster}, 0},
  };
  // "SPEED at TIME" and why the music is heard or not.
  const auto said = [](const Captured& run, const std::string& speed, const std::string& why) {
    return std::any_of(run.messages.begin(), run.messages.end(), [&](const std::string& message) {
      return message.starts_with(speed + " at ") && message.ends_with(why);
    });
  };
  const auto straight_frames = static_cast<double>(straight_heard_.samples.size() / 2);
  ASSERT_EQ(straight_heard_.format.channels, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    std::vector<ScriptedFace::Step> steps;
    for (const HostAction action : c.actions) steps.push_back({0.0, action});
    ScriptedFace::Heard heard;
    const Captured watched = RunWatched(steps, kKeys, 12, folder_.path(), "speed", &heard);
    ExpectSameAsStraight(watched);
    const std::string why = c.wall_per_virtual == 0 ? "; the music is muted: kept at its pitch beyond 1/2x to 2x, it would be garbled"
                                                    : "; the music is stretched to keep its pitch";
    EXPECT_TRUE(said(watched, c.speed, why)) << testing::PrintToString(watched.messages);
    if (c.wall_per_virtual == 0) {
      EXPECT_EQ(Rms(heard.samples), 0) << "heard " << heard.samples.size() << " samples";
      continue;
    }
    const auto frames = static_cast<double>(heard.samples.size() / 2);
    EXPECT_NEAR(frames / straight_frames, c.wall_per_virtual, 0.03 * c.wall_per_virtual);
    EXPECT_GT(Rms(heard.samples), 0.7 * Rms(straight_heard_.samples)) << "the stretched music is too quiet";
    EXPECT_LT(Rms(heard.samples), 1.4 * Rms(straight_heard_.samples)) << "the stretched music is too loud";
  }
}

TEST_F(Study, PausesStepsSpeedsAndTheInspectorLeaveTheCapturesAsAStraightRun) {
  const Captured watched = RunWatched({{2.0, HostAction::Pause},
                                       {2.0, HostAction::StepForward},
                                       {2.0, HostAction::StepForward},
                                       {2.0, HostAction::Pause},
                                       {4.0, HostAction::Faster},
                                       {5.0, HostAction::Slower},
                                       {5.0, HostAction::Slower},
                                       {6.0, HostAction::NormalSpeed},
                                       {7.0, HostAction::Mute},
                                       {7.5, HostAction::VolumeDown},
                                       {8.0, HostAction::Inspector},
                                       {8.5, HostAction::Help},
                                       {10.0, HostAction::Inspector}},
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

TEST(StudyParts, NextAndPreviousPartTypeWhatTheDemoNeedsAndSaveIt) {
  sound_fixtures::TempFolder folder;
  const Captured watched = RunWatched({{1.0, HostAction::NextPart},       // the set-up: no keys typed for it
                                       {6.0, HostAction::NextPart},       // the scene: q typed
                                       {6.5, HostAction::NextPart},       // the quit fade goes on to the credits
                                       {12.0, HostAction::PreviousPart},  // back to the credits' start
                                       {12.0, HostAction::PreviousPart}}, // and, at once, to the fade's
                                      "3 5 9 8 7 3", 20, folder.path(), "parts");
  for (const char* said : {"the set-up goes on once its questions are answered", "typed q to go on past the scene",
                           "on past the quit fade", "back to the credits", "back to the quit fade"}) {
    EXPECT_NE(std::find(watched.messages.begin(), watched.messages.end(), said), watched.messages.end())
        << said << " among " << testing::PrintToString(watched.messages);
  }
  // The q typed for the seek is a key of the run like any other: saved, it gives the same run.
  const std::string saved = Contents(folder / "parts.keys");
  const std::string keys = platform::KeyScript::WithoutComments(saved);
  ASSERT_NE(keys.find(" q"), std::string::npos) << saved;
  const Captured straight = RunWatched({}, keys, 20, folder.path(), "straight");
  EXPECT_TRUE(watched.wav == straight.wav);
  for (std::size_t i = 0; i < std::size(kShotsAt); ++i) EXPECT_TRUE(watched.shots[i] == straight.shots[i]) << kShotsAt[i];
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

namespace {

std::string FrameDigests(const fs::path& video) {
  const std::string digests = video.string() + ".md5";
  const std::string command = "ffmpeg -v error -i '" + video.string() + "' -map 0:v -f framemd5 '" + digests + "'";
  if (std::system(command.c_str()) != 0) return "";
  // Only the digests: the timestamps differ between a clip and the run it was cut from.
  std::string kept;
  const std::string text = Contents(digests);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    if (!line.empty() && line[0] != '#') kept += line.substr(line.rfind(',') + 1) + "\n";
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return kept;
}

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// --start-at T --stop-after S gives the frames and the samples of a full run from T to S.
TEST(StartAt, ClipIsTheSpanOfAFullRun) {
  sound_fixtures::TempFolder folder;
  const std::string program = std::string("'") + SL_DATA_DIR + "/silver-lagoon' --headless --data-dir '" + SL_DATA_DIR +
                              "' --keys '3 5 9 8 7 3' --time-of-day 100 --stop-after 7 ";
  const auto run = [&](const std::string& name, const std::string& more) {
    return std::system((program + more + " --video '" + (folder / (name + ".mkv")) + "' --wav '" +
                        (folder / (name + ".wav")) + "' 2>/dev/null")
                           .c_str());
  };
  ASSERT_EQ(WEXITSTATUS(run("full", "")), 3);
  ASSERT_EQ(WEXITSTATUS(run("clip", "--start-at 5")), 3);

  const std::string full_frames = FrameDigests(folder / "full.mkv");
  const std::string clip_frames = FrameDigests(folder / "clip.mkv");
  ASSERT_EQ(std::count(full_frames.begin(), full_frames.end(), '\n'), 7 * 70);
  ASSERT_EQ(std::count(clip_frames.begin(), clip_frames.end(), '\n'), 2 * 70);
  const std::size_t from = [&] {  // the start of full's frame 350, the first a viewer sees at 5 s
    std::size_t at = 0;
    for (int line = 0; line < 5 * 70; ++line) at = full_frames.find('\n', at) + 1;
    return at;
  }();
  EXPECT_TRUE(full_frames.substr(from) == clip_frames) << "the clip's frames are not the run's from 5 s";

  const std::string full = Contents(folder / "full.wav");
  const std::string clip = Contents(folder / "clip.wav");
  ASSERT_GT(full.size(), 44u);
  const std::uint32_t rate = Little32(full, 24);
  const std::size_t frame_bytes = Little32(full, 28) / rate;
  EXPECT_EQ(clip.size() - 44, full.size() - 44 - std::size_t{5} * rate * frame_bytes);
  EXPECT_TRUE(clip.substr(44) == full.substr(44 + std::size_t{5} * rate * frame_bytes)) << "the clip's samples differ";
}

}  // namespace

namespace {

// The keys a run saved, read back with --keys @FILE (and its time of day), give the same run.
TEST(SaveKeys, ReadBackGiveTheSameRun) {
  sound_fixtures::TempFolder folder;
  const std::string program = std::string("'") + SL_DATA_DIR + "/silver-lagoon' --headless --data-dir '" + SL_DATA_DIR + "' ";
  const std::string first = program + "--keys '+0.5 3 +0.25 5 9 8 7 3 +4.125 q +15 x' --time-of-day 7777.5 --save-keys '" +
                            (folder / "keys") + "' --wav '" + (folder / "first.wav") + "' --text-dump '" + (folder / "first.txt") + "'";
  ASSERT_EQ(WEXITSTATUS(std::system((first + " >/dev/null 2>&1").c_str())), 0);
  const std::string saved = Contents(folder / "keys");
  EXPECT_NE(saved.find("# time of day: 7777.500000\n# CPU class: P60\n+0.5 3 +0.25 5 9 8 7 3 +4.125 q +15 x\n"),
            std::string::npos)
      << saved;
  const std::string again = program + "--keys @'" + (folder / "keys") + "' --wav '" + (folder / "again.wav") +
                            "' --text-dump '" + (folder / "again.txt") + "'";
  ASSERT_EQ(WEXITSTATUS(std::system((again + " >/dev/null 2>&1").c_str())), 0);
  EXPECT_TRUE(Contents(folder / "first.wav") == Contents(folder / "again.wav"));
  EXPECT_EQ(Contents(folder / "first.txt"), Contents(folder / "again.txt"));
  EXPECT_NE(WEXITSTATUS(std::system((program + "--keys @'" + (folder / "none") + "' 2>/dev/null").c_str())), 0);
}

}  // namespace

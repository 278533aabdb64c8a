// SPDX-License-Identifier: GPL-2.0-or-later
// Captures: every output asked for is written whole, or failed with its file and the reason,
// leaving nothing half-written under the user's name.
#include "platform/hosts/run/captures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/hosts/run/signals.hpp"
#include "platform/program_exit.hpp"
#include "support/case_name.hpp"
#include "support/sound_files.hpp"
#include "support/test_host.hpp"

namespace {

namespace fs = std::filesystem;
using platform::hosts::Captures;
using platform::hosts::RunOptions;
using platform::hosts::ShotFormat;

enum class Kind { Screenshot, TimedText, TextDump, Video, Wav };

// Where the capture is aimed, inside `folder`; `reason` is what the system says of it. A video
// keeps the path as it is for the device (a device gets the stream format) and ends in .y4m
// elsewhere.
struct Target {
  const char* what;
  std::function<std::string(const sound_fixtures::TempFolder&)> path;
  const char* reason;
};

struct OutputCase {
  std::string what;
  Kind kind;
  Target target;
};
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.what; }

RunOptions OptionsFor(Kind kind, const std::string& path) {
  RunOptions options;
  switch (kind) {
    case Kind::Screenshot: options.screenshots.push_back({0, path, ShotFormat::Png}); break;
    case Kind::TimedText: options.screenshots.push_back({0, path, ShotFormat::Text}); break;
    case Kind::TextDump: options.screenshots.push_back({std::nullopt, path, ShotFormat::Text}); break;
    case Kind::Video:  // the path as the test made it; a device named for the stream without a muxer
      options.video_file = path;
      options.video_format = platform::capture::VideoFormat::Y4m;
      break;
    case Kind::Wav: options.wav_file = path; break;
  }
  return options;
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A second of a run as a host drives it: the files open at the start, each retrace writes a
// frame and 1/70 s of sound, the end closes them. Returns the run's status.
int RunOneSecond(Captures& captures, testing_support::TestPc& test) {
  int status = platform::kExitNormal;
  try {
    platform::hosts::MixSink* wav = captures.MixFor({44'100, 2});
    std::array<std::int16_t, 630 * 2> sound{};
    sound.fill(1000);
    for (int i = 0; i < 70; ++i) {
      test.pc.Advance(platform::kNsPerSecond / 70);
      if (wav) wav->Write(sound);
      captures.Retrace(test.pc);
    }
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  captures.Finish(test.pc);
  return status;
}

class OutputThatCannotBeWritten : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputThatCannotBeWritten, FailsOnceNamingTheFileAndTheReason) {
  sound_fixtures::TempFolder folder;
  folder.Write("plain", "x");
  fs::create_directory(folder.path() / "folder");
  fs::create_directory(folder.path() / "folder.y4m");  // the folder a video is aimed at
  const std::vector<std::string> before = Entries(folder.path());
  std::string path = GetParam().target.path(folder);
  if (GetParam().kind == Kind::Video && !path.starts_with("/dev/")) path += ".y4m";

  testing_support::RecordingReporter reporter;
  testing_support::TestPc test;
  Captures captures(OptionsFor(GetParam().kind, path), reporter);
  int status = platform::kExitPlatformFailure;
  if (platform::Result<void> opened = captures.Open(); !opened) {
    reporter.Fail(opened.failure().reason);  // as the program tells of a host that cannot open
  } else {
    status = RunOneSecond(captures, test);
  }

  EXPECT_TRUE(reporter.failed());
  ASSERT_EQ(reporter.lines.size(), 1u);
  EXPECT_NE(reporter.lines[0].find(path), std::string::npos) << reporter.lines[0];
  EXPECT_NE(reporter.lines[0].find(GetParam().target.reason), std::string::npos) << reporter.lines[0];
  // The end's text dump fails at the end; everything else ends the run where it fails.
  if (GetParam().kind != Kind::TextDump) {
    EXPECT_EQ(status, platform::kExitPlatformFailure);
  }
  EXPECT_EQ(Entries(folder.path()), before) << "a file left behind";
}

const std::array kTargets = {
    Target{"full_device", [](const auto&) { return std::string("/dev/full"); }, "No space left on device"},
    Target{"missing_folder", [](const auto& f) { return f / "missing/x.out"; }, "No such file or directory"},
    Target{"a_folder", [](const auto& f) { return f / "folder"; }, "Is a directory"},
    Target{"under_a_file", [](const auto& f) { return f / "plain/x.out"; }, "Not a directory"},
};

std::vector<OutputCase> AllOutputCases() {
  const std::array<std::pair<const char*, Kind>, 5> kinds = {{{"screenshot", Kind::Screenshot},
                                                              {"timed_text", Kind::TimedText},
                                                              {"text_dump", Kind::TextDump},
                                                              {"video", Kind::Video},
                                                              {"wav", Kind::Wav}}};
  std::vector<OutputCase> cases;
  for (const auto& [name, kind] : kinds) {
    for (const Target& target : kTargets) cases.push_back({std::string(name) + "_" + target.what, kind, target});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputThatCannotBeWritten, testing::ValuesIn(AllOutputCases()),
                         testing_support::NamedByWhat{});

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

constexpr std::size_t kY4mHeaderBytes = 39;
constexpr std::size_t kY4mFrameBytes = 6 + 640 * 480 * 3;

// A run cut short by a signal or --stop-after, or ended by the demo's own failure (its tune
// would not open), still leaves files that play; one whose capture failed leaves none; and until
// the end nothing is under the user's names.
TEST(Captures, StreamedFilesAreWholeAfterAnInterruptionAndGoneAfterACaptureFailed) {
  for (const bool capture_failed : {false, true}) {
    sound_fixtures::TempFolder folder;
    RunOptions options;
    options.video_file = folder / "v.y4m";
    options.wav_file = folder / "m.wav";
    testing_support::RecordingReporter reporter;
    testing_support::TestPc test;
    Captures captures(options, reporter);
    ASSERT_TRUE(captures.Open());
    platform::hosts::MixSink* wav = captures.MixFor({44'100, 2});
    ASSERT_NE(wav, nullptr);
    const std::array<std::int16_t, 6> sound{1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 3; ++i) {
      test.pc.Advance(platform::kNsPerSecond / 70);
      wav->Write(sound);
      captures.Retrace(test.pc);
    }
    EXPECT_FALSE(fs::exists(options.video_file));
    EXPECT_FALSE(fs::exists(options.wav_file));
    if (capture_failed) reporter.Fail("cannot write the screenshot x.png: No space left on device");
    captures.Finish(test.pc);
    if (capture_failed) {
      EXPECT_TRUE(fs::is_empty(folder.path()));
      continue;
    }
    EXPECT_EQ(fs::file_size(options.video_file), kY4mHeaderBytes + 3 * kY4mFrameBytes);
    const std::string music = Contents(options.wav_file);
    ASSERT_EQ(music.size(), 44u + 3 * sizeof sound);
    EXPECT_EQ(Le32(music, 4), music.size() - 8) << "RIFF size";
    EXPECT_EQ(Le32(music, 40), 3 * sizeof sound) << "data size";
    EXPECT_TRUE(reporter.lines.empty());
  }
}

TEST(Captures, ScreenshotTheRunNeverReachedIsAFailure) {
  sound_fixtures::TempFolder folder;
  RunOptions options;
  options.screenshots.push_back({1000 * platform::kNsPerSecond, folder / "late.png", ShotFormat::Png});
  options.screenshots.push_back({platform::kNsPerSecond / 2, folder / "early.png", ShotFormat::Png});
  testing_support::RecordingReporter reporter;
  testing_support::TestPc test;
  Captures captures(options, reporter);
  ASSERT_TRUE(captures.Open());
  EXPECT_EQ(RunOneSecond(captures, test), platform::kExitNormal);
  EXPECT_TRUE(fs::exists(folder / "early.png"));
  EXPECT_TRUE(reporter.failed());
  ASSERT_EQ(reporter.lines.size(), 1u);
  EXPECT_NE(reporter.lines[0].find("late.png at 1000 s was not taken: the run ended at 1 s"),
            std::string::npos)
      << reporter.lines[0];
}

// Without a sound card the WAV still spans the run, so it lines up with a video of it.
TEST(Captures, WavWithoutSoundIsTheRunsLengthOfSilenceSaidOnce) {
  sound_fixtures::TempFolder folder;
  RunOptions options;
  options.wav_file = folder / "m.wav";
  testing_support::RecordingReporter reporter;
  testing_support::TestPc test;
  Captures captures(options, reporter);
  test.pc.Advance(2 * platform::kNsPerSecond);
  captures.Retrace(test.pc);
  captures.Finish(test.pc);
  const std::string music = Contents(options.wav_file);
  constexpr std::size_t kDataBytes = 2 * 44'100 * 4;
  ASSERT_EQ(music.size(), 44u + kDataBytes);
  EXPECT_EQ(Le32(music, 40), kDataBytes);
  EXPECT_EQ(music.find_first_not_of('\0', 44), std::string::npos);
  EXPECT_FALSE(reporter.failed());
  ASSERT_EQ(reporter.lines.size(), 1u);
  EXPECT_NE(reporter.lines[0].find("2 s of silence"), std::string::npos) << reporter.lines[0];
}

// A pipe or a device is written directly: there is no folder to put a temporary name in.
TEST(Captures, DeviceIsWrittenDirectly) {
  RunOptions options;
  options.screenshots.push_back({std::nullopt, "/dev/null", ShotFormat::Text});
  testing_support::RecordingReporter reporter;
  testing_support::TestPc test;
  Captures captures(options, reporter);
  EXPECT_EQ(RunOneSecond(captures, test), platform::kExitNormal);
  EXPECT_TRUE(reporter.lines.empty());
}

}  // namespace

namespace {

// The encoded videos keep the same rule: under the user's name only when finished whole.
TEST(Captures, EncodedVideoIsInPlaceOnlyWhenFinished) {
  for (const char* ending : {".mp4", ".webm", ".mkv"}) {
    for (const bool capture_failed : {false, true}) {
      SCOPED_TRACE(std::string(ending) + (capture_failed ? ", a capture failed" : ", a whole run"));
      sound_fixtures::TempFolder folder;
      RunOptions options;
      options.video_file = folder / (std::string("v") + ending);
      testing_support::RecordingReporter reporter;
      testing_support::TestPc test;
      Captures captures(options, reporter);
      ASSERT_TRUE(captures.Open());
      for (int i = 0; i < 3; ++i) {
        test.pc.Advance(platform::kNsPerSecond / 70);
        captures.Retrace(test.pc);
      }
      EXPECT_FALSE(fs::exists(options.video_file));
      if (capture_failed) reporter.Fail("cannot write the sound file m.wav: No space left on device");
      captures.Finish(test.pc);
      if (capture_failed) {
        EXPECT_TRUE(fs::is_empty(folder.path()));
      } else {
        EXPECT_GT(fs::file_size(options.video_file), 0u);
        EXPECT_EQ(Entries(folder.path()).size(), 1u) << "a temporary left behind";
      }
    }
  }
}

// The host keys' names: the first free number, a killed run's NAME.part counting as taken, at
// most -9999, and a failure with its reason when a name cannot even be checked.
TEST(NextFreeName, IsTheFirstFreeNumberOrSaysWhyNone) {
  sound_fixtures::TempFolder folder;
  const std::string stem = folder / "shot";
  folder.Write("shot-0001.png", "x");
  folder.Write("shot-0002.png.part", "x");
  struct Case {
    const char* what;
    std::string stem;
    int first;
    std::string name;    // "" when there is none
    std::string reason;  // a part of the failure
  };
  for (const Case& c : {Case{"after the taken ones", stem, 1, stem + "-0003.png", ""},
                        Case{"from the number asked for", stem, 7, stem + "-0007.png", ""},
                        Case{"past the last number", stem, 10000, "", "to -9999 is taken"},
                        Case{"a name too long to check", stem + std::string(300, 'x'), 1, "", "File name too long"}}) {
    const platform::Result<std::string> name = platform::hosts::NextFreeName(c.stem, ".png", c.first);
    if (c.name.empty()) {
      ASSERT_FALSE(name) << c.what;
      EXPECT_NE(name.failure().reason.find(c.reason), std::string::npos) << c.what << ": " << name.failure().reason;
    } else {
      ASSERT_TRUE(name) << c.what << ": " << name.failure().reason;
      EXPECT_EQ(*name, c.name) << c.what;
    }
  }
}

}  // namespace

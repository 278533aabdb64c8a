// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the program as the command line starts them, on the headless host.
#include "app/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "support/command_line_run.hpp"

namespace {

namespace fs = std::filesystem;

using app_testing::ReadFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

struct PngFacts {
  std::uint32_t width = 0, height = 0;
  int colour_type = -1;  // 2 = RGB, 3 = palette indices
  std::string palette;   // the PLTE chunk's data
};

PngFacts ReadPng(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  PngFacts facts;
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return facts;
  facts.width = BigEndian32(bytes, 16);
  facts.height = BigEndian32(bytes, 20);
  facts.colour_type = static_cast<std::uint8_t>(bytes[25]);
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = BigEndian32(bytes, at);
    if (bytes.compare(at + 4, 4, "PLTE") == 0) facts.palette = bytes.substr(at + 8, length);
    at += 12 + length;
  }
  return facts;
}

// A run of RunProgram on the built data folder, its files in a fresh folder and its standard
// output caught in a file.
class ProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("sl_app_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  int Run(const std::vector<std::string>& args) {
    const int status = app_testing::RunCommandLine(args, File("stdout"));
    stdout_text_ = ReadFile(File("stdout"));
    return status;
  }

  const std::string& stdout_text() const { return stdout_text_; }

 private:
  fs::path dir_;
  std::string stdout_text_;
};

// Keys: wait a second on the first question, then P60 and no sound; quit in the scene.
constexpr const char* kQuitInScene = "+1 3 0 +6 q";

TEST_F(ProgramRun, ExitStatusOfANormalEndAndOfStopAfter) {
  EXPECT_EQ(Run({"--headless", "--keys", kQuitInScene, "--time-of-day", "100"}), 0);
  EXPECT_EQ(Run({"--headless", "--keys", "3 0", "--stop-after", "2"}), 3);
  EXPECT_EQ(Run({"--headless", "--stop-after", "0"}), 3);
}

// The first question, the sound question and the scene wait for keys no script will type; the
// quit fade and the credits, even at the slow class, end by themselves well inside the wait.
TEST_F(ProgramRun, KeysThatRanOutWhileTheDemoWaitsEndWithStatus4) {
  for (const char* keys : {"", "3", "3 0"}) EXPECT_EQ(Run({"--headless", "--keys", keys}), 4) << keys;
  EXPECT_EQ(Run({"--headless", "--keys", "+1 1 0 +6 q"}), 0);
  EXPECT_EQ(Run({"--headless", "--keys", "3 0", "--stop-after", "100"}), 3);
}

TEST_F(ProgramRun, ScreenshotsInTextAndGraphicsMode) {
  ASSERT_EQ(Run({"--headless", "--keys", kQuitInScene, "--time-of-day", "100",
                 "--screenshot", "0.5:" + File("text.png"), "--screenshot", "0.5:" + File("text.txt"),
                 "--screenshot", "5:" + File("scene.png"), "--screenshot", "5:" + File("scene.txt")}),
            0);
  const PngFacts text = ReadPng(File("text.png"));
  EXPECT_EQ(text.width, 720u);
  EXPECT_EQ(text.height, 400u);
  EXPECT_EQ(text.colour_type, 2);

  const PngFacts scene = ReadPng(File("scene.png"));
  EXPECT_EQ(scene.width, 320u);
  EXPECT_EQ(scene.height, 200u);
  EXPECT_EQ(scene.colour_type, 3);
  ASSERT_EQ(scene.palette.size(), 256u * 3);
  // The scene's colour 15 is white: 63 on the 6-bit DAC is 255 on an 8-bit scale.
  EXPECT_EQ(scene.palette.substr(15 * 3, 3), "\xFF\xFF\xFF");

  const std::vector<std::string> dump = Lines(ReadFile(File("text.txt")));
  ASSERT_EQ(dump.size(), 51u);
  EXPECT_NE(dump[1].find("Silver Lagoon"), std::string::npos);
  EXPECT_EQ(dump[25], "");
  for (std::size_t row = 26; row < 51; ++row) EXPECT_EQ(dump[row].size(), 160u) << row;

  EXPECT_EQ(ReadFile(File("scene.txt")), "graphics\n");
}

TEST_F(ProgramRun, TextDumpAtTheEndMatchesWhatStandardOutputShows) {
  ASSERT_EQ(Run({"--headless", "--keys", kQuitInScene, "--time-of-day", "100", "--text-dump",
                 File("end.dump"), "--screenshot", "end:" + File("end.png")}),
            0);
  const std::vector<std::string> dump = Lines(ReadFile(File("end.dump")));
  ASSERT_EQ(dump.size(), 51u);
  // Standard output (not a terminal) is the dump's 25 text rows, plain, with trailing blanks
  // and trailing empty rows left off.
  std::vector<std::string> rows(dump.begin(), dump.begin() + 25);
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  ASSERT_FALSE(rows.empty()) << "the closing screen is blank";
  EXPECT_EQ(Lines(stdout_text()), rows);
  EXPECT_EQ(stdout_text().find('\x1b'), std::string::npos);
  EXPECT_EQ(ReadPng(File("end.png")).width, 720u);
}

TEST_F(ProgramRun, ScreenshotAtTheEndOfAStoppedRun) {
  ASSERT_EQ(Run({"--headless", "--keys", "3 0", "--stop-after", "5", "--screenshot",
                 "end:" + File("end.txt")}),
            3);
  EXPECT_EQ(ReadFile(File("end.txt")), "graphics\n");
  EXPECT_EQ(stdout_text(), "") << "the text screen is not on show in graphics mode";
}

TEST_F(ProgramRun, VideoHasOneFramePerRetrace) {
  // Stopped at the first retrace at or after 1 s: retraces k/70 s for k = 1..70.
  ASSERT_EQ(Run({"--headless", "--keys", "3 0", "--stop-after", "1", "--video", File("v.y4m")}),
            3);
  const std::string video = ReadFile(File("v.y4m"));
  const std::string header = "YUV4MPEG2 W640 H480 F70:1 Ip A1:1 C444\n";
  ASSERT_EQ(video.compare(0, header.size(), header), 0);
  constexpr std::size_t kFrameBytes = 640 * 480 * 3;
  std::size_t frames = 0;
  for (std::size_t at = header.size(); at < video.size(); at += 6 + kFrameBytes, ++frames) {
    ASSERT_EQ(video.compare(at, 6, "FRAME\n"), 0) << "frame " << frames;
  }
  EXPECT_EQ(frames, 70u);
  EXPECT_EQ(video.size(), header.size() + 70 * (6 + kFrameBytes));
}

TEST_F(ProgramRun, SameTimeOfDaySameScene) {
  // The time of day seeds the drops: the same start gives the same picture, another start
  // another one.
  for (const auto& [name, time] : {std::pair{"a.png", "100"}, {"b.png", "100"}, {"c.png", "5000"}}) {
    ASSERT_EQ(Run({"--headless", "--keys", "3 0", "--stop-after", "8", "--time-of-day", time,
                   "--screenshot", std::string("7.5:") + File(name)}),
              3);
  }
  EXPECT_EQ(ReadFile(File("a.png")), ReadFile(File("b.png")));
  EXPECT_NE(ReadFile(File("a.png")), ReadFile(File("c.png")));
}

TEST_F(ProgramRun, CaptureFileThatCannotBeWrittenIsAPlatformFailure) {
  EXPECT_EQ(Run({"--headless", "--video", File("no/such/folder/v.y4m")}), 1);
}

TEST_F(ProgramRun, WavIsTheSameOnTwoIdenticalRuns) {
  const fs::path module = fs::path(SL_DATA_DIR) / "ORCHSTM.GDM";
  if (!fs::exists(module) || fs::file_size(module) == 0) GTEST_SKIP() << "no tune built";
  // P60, Sound Blaster 16, port, IRQ and DMA detected, super high quality.
  for (const char* name : {"a.wav", "b.wav"}) {
    ASSERT_EQ(Run({"--headless", "--keys", "3 5 9 8 7 3", "--stop-after", "6", "--wav",
                   File(name)}),
              3);
  }
  const std::string a = ReadFile(File("a.wav"));
  ASSERT_GT(a.size(), 44u + 44'000 * 4) << "less than a second of music";
  EXPECT_EQ(a.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(a, ReadFile(File("b.wav")));
  EXPECT_NE(a.find_first_not_of('\0', 44), std::string::npos) << "only silence";
}

}  // namespace

namespace {

// The music at the quit: the fade to black goes on with the song, which then fades out in a few
// milliseconds instead of stopping dead mid-wave.
TEST_F(ProgramRun, TheMusicFadesOutAtTheStopInsteadOfClicking) {
  const fs::path module = fs::path(SL_DATA_DIR) / "ORCHSTM.GDM";
  if (!fs::exists(module) || fs::file_size(module) == 0) GTEST_SKIP() << "no tune built";
  ASSERT_EQ(Run({"--headless", "--keys", "3 5 9 8 7 3 +20 q", "--wav", File("m.wav")}), 0);
  const std::string wav = ReadFile(File("m.wav"));
  ASSERT_GT(wav.size(), 44u + 45'000 * 4);
  const auto sample = [&](std::size_t index) {  // 16-bit little-endian, from the data's start
    const std::size_t at = 44 + 2 * index;
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) |
                                     static_cast<std::uint8_t>(wav[at + 1]) << 8);
  };
  const std::size_t samples = (wav.size() - 44) / 2;
  const auto peak = [&](std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from; i < to; ++i) most = std::max(most, std::abs(int{sample(i)}));
    return most;
  };
  // 45 kHz stereo: the fade is the last 8 ms, 360 frames. Before it the music sounds; its last
  // quarter is far quieter than its first, and the very last frame is silence.
  constexpr std::size_t kFade = 2 * 360;
  const int before = peak(samples - kFade - 2 * 4'500, samples - kFade);
  ASSERT_GT(before, 2'000) << "the music was not sounding when it stopped";
  EXPECT_LT(peak(samples - kFade / 4, samples), peak(samples - kFade, samples - 3 * kFade / 4) / 2 + 64);
  EXPECT_EQ(sample(samples - 1), 0);
  EXPECT_EQ(sample(samples - 2), 0);
}

}  // namespace

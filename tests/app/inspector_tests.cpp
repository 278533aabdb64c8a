// SPDX-License-Identifier: GPL-2.0-or-later
// The inspector through whole runs: --inspect draws it into the screenshots and video frames
// over the top of the screen and nowhere else, the music's channels show the notes the song
// plays, and what it shows of them is the same whether the music was mixed all along or only
// counted up to a moment and mixed from there, or it says the music was not mixed.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "platform/hosts/run/run.hpp"
#include "support/command_line_run.hpp"
#include "support/decoded_video.hpp"
#include "support/scripted_face.hpp"
#include "support/sound_files.hpp"
#include "support/test_host.hpp"

namespace {

namespace fs = std::filesystem;
using platform::hosts::HostAction;
using testing_support::ScriptedFace;

constexpr const char* kSb16Keys = "3 5 9 8 7 3";  // P60, SB16, 220h, IRQ 5, DMA 5, 44 kHz
constexpr const char* kSilentKeys = "3 0";        // P60, no sound

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  bool indexed = false;  // stored as palette numbers
  bool RowsEqual(const Picture& other, int y) const {
    const auto row = static_cast<std::ptrdiff_t>(width) * 3;
    return std::equal(rgb.begin() + y * row, rgb.begin() + (y + 1) * row, other.rgb.begin() + y * row);
  }
};

Picture ReadPicture(const fs::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  picture.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr), 0);
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  png_image_free(&image);
  return picture;
}

// The first row from which the two pictures are the same to the bottom.
int SameFrom(const Picture& a, const Picture& b) {
  int y = a.height;
  while (y > 0 && a.RowsEqual(b, y - 1)) --y;
  return y;
}

class Inspect : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return folder_ / name; }
  int Run(const std::string& keys, const std::vector<std::string>& more) {
    std::vector<std::string> args{"--headless", "--keys", keys, "--stop-after", "21", "--time-of-day", "3600"};
    args.insert(args.end(), more.begin(), more.end());
    return app_testing::RunCommandLine(args);
  }
  sound_fixtures::TempFolder folder_;
};

// The inspector is a box across the top, under half the screen high, in either mode: below it
// the picture is the screen's to the pixel.
TEST_F(Inspect, ScreenshotsDifferFromThePlainOnesOnlyInTheInspectorsBox) {
  const std::vector<std::string> shots{"--screenshot", "1:" + File("text.png"), "--screenshot", "20:" + File("scene.png"),
                                       "--screenshot", "20:" + File("scene.txt")};
  ASSERT_EQ(Run(kSb16Keys, shots), 3);
  for (const char* name : {"text.png", "scene.png", "scene.txt"}) fs::rename(File(name), File(std::string("plain-") + name));
  std::vector<std::string> inspected = shots;
  inspected.push_back("--inspect");
  ASSERT_EQ(Run(kSb16Keys, inspected), 3);

  EXPECT_EQ(app_testing::ReadFile(File("scene.txt")), app_testing::ReadFile(File("plain-scene.txt")))
      << "the text dump is no picture";
  for (const char* name : {"text.png", "scene.png"}) {
    SCOPED_TRACE(name);
    const Picture plain = ReadPicture(File(std::string("plain-") + name));
    const Picture inspected_shot = ReadPicture(File(name));
    ASSERT_EQ(plain.width, inspected_shot.width);
    ASSERT_EQ(plain.height, inspected_shot.height);
    const int box_bottom = SameFrom(plain, inspected_shot);
    EXPECT_GT(box_bottom, 0) << "no inspector drawn";
    EXPECT_LT(box_bottom, plain.height / 2);
    EXPECT_FALSE(plain.RowsEqual(inspected_shot, 0)) << "the box starts at the top";
  }
  EXPECT_TRUE(ReadPicture(File("plain-scene.png")).indexed) << "without --inspect the scene stays an indexed PNG";
}

TEST_F(Inspect, VideoFramesDifferFromThePlainOnesOnlyInTheInspectorsBox) {
  const std::vector<std::string> clip{"--start-at", "20.9", "--video", File("plain.y4m")};
  ASSERT_EQ(Run(kSb16Keys, clip), 3);
  ASSERT_EQ(Run(kSb16Keys, {"--start-at", "20.9", "--video", File("inspected.y4m"), "--inspect"}), 3);
  const auto plain = testing_support::Y4mPictures(File("plain.y4m"));
  const auto inspected = testing_support::Y4mPictures(File("inspected.y4m"));
  ASSERT_EQ(plain.size(), inspected.size());
  ASSERT_FALSE(plain.empty());
  constexpr std::size_t kWidth = 640, kHeight = 480, kPlane = kWidth * kHeight;
  for (std::size_t frame = 0; frame < plain.size(); ++frame) {
    ASSERT_EQ(plain[frame].size(), 3 * kPlane);
    // The last row of a plane where the frames differ, in any plane.
    std::size_t differs_to = 0;
    for (std::size_t at = 0; at < plain[frame].size(); ++at) {
      if (plain[frame][at] != inspected[frame][at]) differs_to = std::max(differs_to, at % kPlane / kWidth + 1);
    }
    EXPECT_GT(differs_to, 0u) << "frame " << frame << " has no inspector";
    EXPECT_LT(differs_to, kHeight / 2) << "frame " << frame;
  }
}

struct Watched {
  int status = -1;
  std::vector<std::string> inspected;
  std::string shot;
};

// A watched run of `keys` to 20 s with the inspector open from 2 s; --inspect's screenshot at
// 19.5 s. With `wav` the music is captured, so mixed all along.
Watched RunWatched(const std::string& keys, std::vector<ScriptedFace::Step> steps, ScriptedFace::Listens listens,
                   bool wav, const sound_fixtures::TempFolder& folder, const std::string& name) {
  platform::hosts::RunOptions options;
  options.keys = testing_support::Keys(keys);
  options.stop_after_ns = 20'000'000'000;
  options.inspect = true;
  options.screenshots.push_back({19'500'000'000, folder / (name + ".png"), platform::hosts::ShotFormat::Png});
  if (wav) options.wav_file = folder / (name + ".wav");
  steps.insert(steps.begin(), {2.0, HostAction::Inspector});
  ScriptedFace face(steps, listens);
  testing_support::RecordingReporter reporter;
  platform::Result<std::unique_ptr<platform::hosts::Run>> run = platform::hosts::Run::Open(face, options, reporter);
  EXPECT_TRUE(run);
  Watched watched;
  watched.status = app::PlayDemo(**run, testing_support::kBuiltDataFolder, 3600);
  run->reset();
  watched.inspected = face.inspected;
  watched.shot = app_testing::ReadFile(folder / (name + ".png"));
  return watched;
}

// "A-4 02 51" (note, instrument, volume) or "--- -- --", split in its three words.
bool IsChannelCell(const std::string& note, const std::string& instrument, const std::string& volume) {
  const auto digits = [](const std::string& word) {
    return word.size() == 2 && std::isdigit(static_cast<unsigned char>(word[0])) &&
           std::isdigit(static_cast<unsigned char>(word[1]));
  };
  if (note == "---") return instrument == "--" && volume == "--";
  return note.size() == 3 && note[0] >= 'A' && note[0] <= 'G' && (note[1] == '-' || note[1] == '#') &&
         std::isdigit(static_cast<unsigned char>(note[2])) && digits(instrument) && digits(volume);
}

// The lines after the heading of the channels: one cell a channel.
std::vector<std::string> ChannelCells(const std::vector<std::string>& lines) {
  std::vector<std::string> cells;
  const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("channels"); });
  if (heading == lines.end()) return cells;
  for (auto line = heading + 1; line != lines.end(); ++line) {
    std::istringstream in(*line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    for (std::size_t at = 0; at + 3 <= words.size(); at += 3) {
      if (!IsChannelCell(words[at], words[at + 1], words[at + 2])) break;
      cells.push_back(words[at] + " " + words[at + 1] + " " + words[at + 2]);
    }
  }
  return cells;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(Inspect, ChannelsShowTheNotesOfTheSongOnASoundCard) {
  const Watched run = RunWatched(kSb16Keys, {}, ScriptedFace::Listens::No, true, folder_, "sb16");
  ASSERT_EQ(run.status, 3);
  for (const std::string& line : run.inspected) EXPECT_LE(line.size(), 39u) << "past the graphics screen: " << line;
  EXPECT_TRUE(HasLine(run.inspected, "card: Sound Blaster 16"));
  EXPECT_TRUE(HasLine(run.inspected, "music 44000 Hz stereo, not heard")) << "a face with no speaker plays nothing";
  EXPECT_TRUE(HasLine(run.inspected, "part: the scene"));
  EXPECT_TRUE(HasLine(run.inspected, "channels: note instrument volume"));
  const std::vector<std::string> cells = ChannelCells(run.inspected);
  EXPECT_EQ(cells.size(), 12u) << "our tune has twelve channels";
  EXPECT_GE(std::count_if(cells.begin(), cells.end(), [](const std::string& cell) { return cell[0] != '-'; }), 3)
      << "the strings at least play by 20 s";
}

TEST_F(Inspect, NoSoundShowsNoChannels) {
  const Watched run = RunWatched(kSilentKeys, {}, ScriptedFace::Listens::No, false, folder_, "silent");
  ASSERT_EQ(run.status, 3);
  EXPECT_TRUE(HasLine(run.inspected, "no music"));
  EXPECT_TRUE(ChannelCells(run.inspected).empty());
  EXPECT_FALSE(std::any_of(run.inspected.begin(), run.inspected.end(), [](const std::string& line) { return line.starts_with("card"); }));
}

// Mixed all along (the WAV takes it), against heard only from 15 s on after a seek over 10 s of
// unheard music: the player catches up exactly, so the inspector, and --inspect's screenshot
// of it, are the same.
TEST_F(Inspect, ReadsTheSameWhetherTheMusicWasMixedOrCountedUpToThen) {
  const Watched mixed = RunWatched(kSb16Keys, {}, ScriptedFace::Listens::Yes, true, folder_, "mixed");
  const Watched counted =
      RunWatched(kSb16Keys, {{5.0, HostAction::Forward10}}, ScriptedFace::Listens::Yes, false, folder_, "counted");
  ASSERT_EQ(mixed.status, 3);
  ASSERT_EQ(counted.status, 3);
  EXPECT_EQ(ChannelCells(counted.inspected), ChannelCells(mixed.inspected));
  EXPECT_TRUE(HasLine(counted.inspected, "channels: note instrument volume"));
  EXPECT_TRUE(counted.shot == mixed.shot) << "the --inspect screenshots differ";
}

// Nobody hears it and nothing captures it: the music is only counted, and the inspector says so
// rather than mix it.
TEST_F(Inspect, SaysTheMusicWasNotMixedWhenNothingMixedIt) {
  const Watched run = RunWatched(kSb16Keys, {}, ScriptedFace::Listens::No, false, folder_, "unheard");
  ASSERT_EQ(run.status, 3);
  EXPECT_TRUE(HasLine(run.inspected, "channels at the last mix (not mixed)"));
  EXPECT_FALSE(HasLine(run.inspected, "channels: note instrument volume"));
}

}  // namespace

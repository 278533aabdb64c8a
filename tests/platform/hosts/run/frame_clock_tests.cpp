// SPDX-License-Identifier: GPL-2.0-or-later
// One frame clock for every capture: the screen at each retrace is one video frame, frame n shown
// from n / 70 s on, and a screenshot at T is the frame a viewer of the video sees at T.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/capture/y4m_writer.hpp"
#include "platform/hosts/run/captures.hpp"
#include "platform/program_exit.hpp"
#include "platform/vga/render.hpp"
#include "support/sound_files.hpp"
#include "support/test_host.hpp"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text screen saying which retrace it is.
void ShowRetrace(platform::vga::Vga& vga, long retrace) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%06ld", retrace);
  for (int column = 0; digits[column] != '\0'; ++column) vga.cell(0, column).code = static_cast<std::uint8_t>(digits[column]);
}

// Frame `index` of a YUV4MPEG2 file of 640x480 4:4:4 frames.
std::string Y4mFrame(const std::string& video, long index) {
  const std::size_t header = video.find('\n') + 1;
  const std::size_t frame = 6 + 640 * 480 * 3;  // "FRAME\n" and three planes
  const std::size_t at = header + static_cast<std::size_t>(index) * frame;
  return at + frame <= video.size() ? video.substr(at, frame) : std::string();
}

TEST(FrameClock, ScreenshotAtTIsTheVideoFrameAViewerSeesAtT) {
  sound_fixtures::TempFolder folder;
  platform::hosts::RunOptions options;
  options.video_file = folder / "run.y4m";
  const double moments[] = {0.0, 0.5, 1.0, 1.0 + 1.0 / 140, 2.0 - 1e-9};
  for (std::size_t i = 0; i < std::size(moments); ++i) {
    options.screenshots.push_back({static_cast<std::int64_t>(std::llround(moments[i] * 1e9)),
                                   folder / ("shot-" + std::to_string(i) + ".txt"), platform::hosts::ShotFormat::Text});
  }
  testing_support::RecordingReporter reporter;
  platform::hosts::Captures captures(options, reporter);
  ASSERT_TRUE(captures.Open());
  testing_support::TestPc test;
  test.host.EveryRetrace([&](platform::Pc& pc) {
    ShowRetrace(pc.vga(), static_cast<long>(pc.retraces()));
    captures.Retrace(pc);
  });
  test.pc.Advance(3 * platform::kNsPerSecond);
  captures.Finish(test.pc);
  ASSERT_FALSE(reporter.failed()) << reporter.lines.front();

  const std::string video = Contents(folder / "run.y4m");
  for (std::size_t i = 0; i < std::size(moments); ++i) {
    const long seen = static_cast<long>(std::floor(moments[i] * 70));  // the frame shown at T
    const std::string shot = Contents(folder / ("shot-" + std::to_string(i) + ".txt"));
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06ld", seen + 1);  // the frames start at the first retrace
    EXPECT_EQ(shot.substr(0, 6), digits) << "the screenshot at " << moments[i] << " s";

    // That frame of the video is that screen.
    platform::vga::Vga screen;
    ShowRetrace(screen, seen + 1);
    platform::vga::IndexedFrame frame;
    platform::vga::RenderIndexed(screen, frame);
    platform::capture::Y4mWriter reference;
    ASSERT_TRUE(reference.Open(folder / "reference.y4m"));
    ASSERT_TRUE(reference.WriteFrame(frame));
    ASSERT_TRUE(reference.Close());
    EXPECT_EQ(Y4mFrame(video, seen), Y4mFrame(Contents(folder / "reference.y4m"), 0))
        << "video frame " << seen << " at " << moments[i] << " s";
  }
}

}  // namespace

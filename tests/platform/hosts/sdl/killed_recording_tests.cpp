// SPDX-License-Identifier: GPL-2.0-or-later
// A recording started from the window with Ctrl+F7, typed into the window by xdotool as a
// keyboard would (XTEST), and the program killed (SIGKILL) a few seconds in: the recording goes
// through the same NAME.part writer as --video, so what it left in the current folder plays.
// Runs under the X server ctest starts for it, in wall time as a window does; every wait is on an
// event (a process ending, a file in the folder changing), bounded.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/decoded_video.hpp"
#include "support/sound_files.hpp"
#include "support/spawned_program.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::SpawnedProgram;

constexpr const char* kProgram = SL_DATA_DIR "/silver-lagoon";
constexpr auto kKilledAt = 4s;       // of wall time after the start
constexpr auto kLongestWait = 60s;   // for each step, however slow the build

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `args` run to their end within kLongestWait, their standard error into `errors`: the exit
// status, or nullopt (killed) past it.
std::optional<int> RunBounded(const std::vector<std::string>& args, const std::filesystem::path& errors) {
  SpawnedProgram tool(args, {errors, {}});
  return tool.EndedWithin(std::chrono::duration_cast<std::chrono::milliseconds>(kLongestWait));
}

// Wakes when a file in a folder is written or made, or when a moment passes.
class FolderWatch {
 public:
  explicit FolderWatch(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool watching() const { return fd_ >= 0; }
  // Until the next change in the folder, or `until`.
  void WaitForChange(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd changed{fd_, POLLIN, 0};
    if (poll(&changed, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return;
    alignas(inotify_event) char events[4096];
    while (read(fd_, events, sizeof events) > 0) {
    }
  }

 private:
  int fd_;
};

// The file named after "recording " on the program's standard error, once it is there.
std::optional<std::string> RecordingNamed(const std::filesystem::path& errors) {
  const std::string text = ReadText(errors);
  const std::string said = "recording ";
  const std::size_t at = text.find(said);
  const std::size_t end = text.find('\n', at);
  if (at == std::string::npos || end == std::string::npos) return std::nullopt;
  return text.substr(at + said.size(), end - at - said.size());
}

std::uintmax_t SizeOf(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

TEST(KilledWindowRecording, LeavesAPartFileInTheCurrentFolderThatPlays) {
  const char* xdotool = std::getenv("SL_XDOTOOL");
  const char* ffmpeg = std::getenv("SL_FFMPEG");
  if (!std::getenv("SL_TEST_X_SERVER") || !xdotool || !ffmpeg) {
    GTEST_SKIP() << "runs under the Xvfb ctest starts for it, with xdotool and ffmpeg";
  }
  const sound_fixtures::TempFolder folder;
  const std::filesystem::path errors = folder.path() / "errors";
  // The music mixed at a sound card's pace, with no card needed.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const Clock::time_point started = Clock::now();
  SpawnedProgram program({kProgram, "--keys", "3 5 9 8 7 3", "--time-of-day", "43200", "--data-dir", SL_DATA_DIR,
                          "--stop-after", "120"},
                         {.standard_error = errors, .working_folder = folder.path()});
  ASSERT_TRUE(program.started()) << "cannot start " << kProgram;

  // The chord goes to the window once it is mapped and has the focus: xdotool waits for both.
  FolderWatch watch(folder.path());
  ASSERT_TRUE(watch.watching());
  const std::optional<int> typed = RunBounded({xdotool, "search", "--sync", "--onlyvisible", "--name",
                                               "^Silver Lagoon$", "windowfocus", "--sync", "key", "ctrl+F7"},
                                              folder.path() / "xdotool-errors");
  ASSERT_FALSE(program.Ended()) << "the program ended before its window showed:\n" << ReadText(errors);
  ASSERT_EQ(typed, 0) << "no window to type into:\n" << ReadText(folder.path() / "xdotool-errors");

  // The recording's name on standard error, then its NAME.part past the header it starts with,
  // both files of the folder: each change to them, or the moment the kill is due, wakes the wait.
  std::optional<std::string> name;
  std::uintmax_t first_size = 0;
  const Clock::time_point kill_due = started + kKilledAt;
  for (const auto until = Clock::now() + kLongestWait;; watch.WaitForChange(Clock::now() < kill_due ? kill_due : until)) {
    ASSERT_FALSE(program.Ended()) << "the program ended while recording:\n" << ReadText(errors);
    ASSERT_LT(Clock::now(), until) << "the recording did not grow; standard error:\n" << ReadText(errors);
    if (!name) name = RecordingNamed(errors);
    if (!name) continue;
    const std::uintmax_t size = SizeOf(folder.path() / (*name + ".part"));
    if (first_size == 0) first_size = size;
    if (size > first_size && Clock::now() >= kill_due) break;
  }
  program.Kill();

  // Where the program says recordings go: the current folder, under the name it gave.
  const std::filesystem::path recording = folder.path() / *name;
  EXPECT_EQ(recording.parent_path(), folder.path()) << *name << " is not in the current folder";
  EXPECT_EQ(recording.extension(), ".mkv");
  EXPECT_FALSE(std::filesystem::exists(recording)) << "a killed recording was finished";
  const std::filesystem::path part = recording.string() + ".part";
  ASSERT_TRUE(std::filesystem::exists(part));

  // A player reads it without a complaint...
  const std::filesystem::path decode_errors = folder.path() / "decode-errors";
  EXPECT_EQ(RunBounded({ffmpeg, "-nostdin", "-v", "error", "-i", part.string(), "-f", "null", "-"},
                       decode_errors),
            0);
  EXPECT_EQ(ReadText(decode_errors), "");
  // ... and finds pictures and sound in it.
  const testing_support::DecodedVideo decoded = testing_support::DecodeVideo(part);
  const testing_support::DecodedStream* pictures = decoded.First(true);
  const testing_support::DecodedStream* sound = decoded.First(false);
  ASSERT_TRUE(pictures && sound) << "a recording holds pictures and sound";
  EXPECT_GT(pictures->frames, 0);
  EXPECT_EQ(pictures->width, 640);
  EXPECT_EQ(pictures->height, 480);
  EXPECT_GT(sound->frames, 0);
}

}  // namespace

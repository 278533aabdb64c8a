// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/video_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform::capture {

namespace {

// Matches file names and format names with the formats a video can have, all from this one table,
// so a format added here is known to each lookup below. The endings must be lower case and start
// with a dot, as the comparisons rely on both. A file's ending is tried first, and what the path
// is on disk matters only when no ending fits.
constexpr std::array<std::pair<VideoFormat, std::string_view>, 4> kEndings{{
    {VideoFormat::Y4m, ".y4m"},
    {VideoFormat::Mp4, ".mp4"},
    {VideoFormat::WebM, ".webm"},
    {VideoFormat::Mkv, ".mkv"},
}};

bool EndsWithAnyCase(std::string_view text, std::string_view ending) {
  // A name that is nothing but an ending, such as ".mp4", does not count.
  if (text.size() <= ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
    // The cast matters: tolower is undefined for a negative char, which a UTF-8 byte can be.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

std::optional<VideoFormat> VideoFormatOfEnding(std::string_view file) {
  for (const auto& [format, ending] : kEndings) {
    if (EndsWithAnyCase(file, ending)) return format;
  }
  return std::nullopt;
}

bool IsStreamFile(std::string_view file) {
  std::error_code error;
  // With an error code the call does not throw; a path that cannot be examined is simply not a
  // stream.
  const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(file), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

// The ending wins: a FIFO named "out.mp4" is taken as Mp4, not as a stream.
std::optional<VideoFormat> VideoFormatOfFile(std::string_view file) {
  if (const std::optional<VideoFormat> named = VideoFormatOfEnding(file)) return named;
  // A pipe or a device (/dev/stdout, a FIFO) has no ending to tell: it gets the stream format.
  if (IsStreamFile(file)) return VideoFormat::Y4m;
  return std::nullopt;
}

std::optional<VideoFormat> RecordingFormatNamed(std::string_view name) {
  for (const auto& [format, ending] : kEndings) {
    // Skips the dot and compares exactly, so "mp4" matches but "MP4" and ".mp4" do not.
    if (format != VideoFormat::Y4m && ending.substr(1) == name) return format;
  }
  return std::nullopt;
}

std::string_view EndingOf(VideoFormat format) {
  for (const auto& [known, ending] : kEndings) {
    if (known == format) return ending;
  }
  return {};
}

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/video_format.hpp"

#include <array>
#include <utility>

namespace platform::capture {

namespace {

constexpr std::array<std::pair<VideoFormat, std::string_view>, 4> kEndings{{
    {VideoFormat::Y4m, ".y4m"},
    {VideoFormat::Mp4, ".mp4"},
    {VideoFormat::WebM, ".webm"},
    {VideoFormat::Mkv, ".mkv"},
}};

}  // namespace

std::optional<VideoFormat> VideoFormatOfFile(std::string_view file) {
  for (const auto& [format, ending] : kEndings) {
    if (file.size() > ending.size() && file.ends_with(ending)) return format;
  }
  return std::nullopt;
}

std::optional<VideoFormat> RecordingFormatNamed(std::string_view name) {
  for (const auto& [format, ending] : kEndings) {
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

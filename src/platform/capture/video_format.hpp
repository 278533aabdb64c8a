// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The video files a capture can write, told apart by the file name's ending.
#include <optional>
#include <string_view>

namespace platform::capture {

enum class VideoFormat {
  Y4m,   // YUV4MPEG2 4:4:4, no sound: for pipes
  Mp4,   // H.264 4:2:0 + AAC: plays everywhere
  WebM,  // VP9 4:2:0 + Opus: for the web
  Mkv,   // lossless H.264 4:4:4 + FLAC: every frame and sample as captured
};

std::optional<VideoFormat> VideoFormatOfFile(std::string_view file);
// The format the file's ending names, in any letter case; nullopt when none does.
std::optional<VideoFormat> VideoFormatOfEnding(std::string_view file);
// Whether `file` is written as a stream, never seeking back: a pipe, a terminal, a device.
bool IsStreamFile(std::string_view file);
// "mp4", "webm", "mkv"; nullopt for anything else.
std::optional<VideoFormat> RecordingFormatNamed(std::string_view name);
std::string_view EndingOf(VideoFormat format);  // ".mp4" ...
inline constexpr std::string_view kVideoEndings = ".mp4, .webm, .mkv or .y4m";

}  // namespace platform::capture

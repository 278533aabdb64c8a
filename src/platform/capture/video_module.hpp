// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The encoded videos (MP4, WebM, MKV) are written by a module of the program's own, which alone
// links FFmpeg's libraries: a run without such a video never loads them. This is what the
// program and the module agree on; both are built from the same sources, at the same time.
#include <memory>
#include <string>

#include "platform/capture/video_format.hpp"
#include "platform/capture/video_writer.hpp"
#include "platform/failure.hpp"

namespace platform::capture {

inline constexpr const char* kVideoModule = "video.so";
inline constexpr const char* kOpenEncodedVideo = "sl_open_encoded_video";

// What the module exports as kOpenEncodedVideo: the writer for `path`, or why not.
using OpenEncodedVideoFunction = void(const std::string& path, VideoFormat format, int scale,
                                      Result<std::unique_ptr<VideoWriter>>& opened);

}  // namespace platform::capture

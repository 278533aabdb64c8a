// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's one entry.
#include "platform/capture/video_module.hpp"

#include "platform/capture/encoded_video.hpp"

// Opens an encoded video behind a C-named, exported symbol that can be looked up at run time. The
// answer goes out through `opened`: either the writer, converted from its concrete type to the
// VideoWriter interface, or the failure from opening it.
extern "C" __attribute__((visibility("default"))) void sl_open_encoded_video(
    const std::string& path, platform::capture::VideoFormat format, int scale,
    platform::Result<std::unique_ptr<platform::capture::VideoWriter>>& opened) {
  using platform::capture::EncodedVideo;
  using platform::capture::VideoWriter;
  platform::Result<std::unique_ptr<EncodedVideo>> video = EncodedVideo::Open(path, format, scale);
  if (video) {
    opened = std::unique_ptr<VideoWriter>(std::move(*video));
  } else {
    opened = video.failure();
  }
}

// The signature the program calls it by.
static_assert(std::is_same_v<decltype(sl_open_encoded_video), platform::capture::OpenEncodedVideoFunction>);

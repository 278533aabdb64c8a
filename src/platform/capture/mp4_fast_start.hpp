// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A fragmented MP4, which a kill cannot spoil but some players seek in badly, copied packet for
// packet into an ordinary MP4 with its index in front ("fast start"), which plays and seeks
// everywhere and starts playing before it is all downloaded.
#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/failure.hpp"

namespace platform::capture {

// Writes the copy as `path`, through a .part of its own put in place when whole; the
// fragmented file is left as it is. The tracks are described as they were to `written_as`, the
// muxer that wrote the fragments, since what a demuxer reads back differs in small ways (the
// aspect ratio, a bit rate); for the same reason every sound track is made to end where the
// pictures do, `end` times `unit`, where the demuxer reads the last packet whole that the
// encoder cut short.
Result<void> WriteFastStartMp4(const std::string& fragmented, const AVFormatContext& written_as,
                               const std::string& path, std::int64_t end, AVRational unit);

}  // namespace platform::capture

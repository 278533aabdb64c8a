// SPDX-License-Identifier: GPL-2.0-or-later
// Reads the WAV files other players render: 16-bit PCM or 32-bit float.
#pragma once

#include <optional>
#include <string>

#include "audio_stats.hpp"

namespace check {

// Empty with `error` set when the file cannot be read or has another format.
std::optional<Audio> ReadWav(const std::string& path, std::string& error);

}  // namespace check

// SPDX-License-Identifier: GPL-2.0-or-later
// Renders a module with libxmp as the program's mixer does (libxmp's defaults, stereo
// 16-bit), with any set of channels alone, and notes where every tick began.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio_stats.hpp"

namespace check {

// Where one tick of the song began in the render.
struct Tick {
  std::size_t frame = 0;
  int order = 0;
  int row = 0;
  int tick = 0;
};

struct ModuleRender {
  Audio audio;
  std::vector<Tick> ticks;
  double song_s = 0;  // libxmp's length of the tune before it loops
};

// The first `seconds` of the module at `rate_hz`; only `channels` (numbered from 0) sound,
// every channel when it is empty. Empty with `error` set when libxmp cannot load or play it.
std::optional<ModuleRender> RenderModule(const std::string& path, int rate_hz, double seconds,
                                         const std::set<int>& channels, std::string& error);

}  // namespace check

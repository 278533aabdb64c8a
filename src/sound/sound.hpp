// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Bringing the music kit up from the set-up answers, reporting its failures, and shutting it down.
#include <cstdint>
#include <optional>
#include <string>

#include "display/display.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace sound {

inline constexpr const char* kMusicModuleFile = "ORCHSTM.GDM";

struct SoundSettings {
  std::string SoundDriverFile;
  std::uint16_t SoundBaseAddress = 0xFFFF;
  std::int16_t SoundIrq = 255;
  std::int16_t SoundDma = 255;
  std::int16_t SoundQuality = 22;
};

// What stays alive from StartSound to the end of the program.
struct SoundSession {
  platform::soundkit::ModuleHeader ModuleHeader{};
  std::int16_t ChannelCount = 0;
  // The module file's handle; the file stays open until the program ends.
  std::optional<platform::FileHandle> module_handle;
};

// Returns only with the music playing; a failure prints its one line and ends the program
// (ProgramExit, status 0), or status 1 when the module file can be neither opened nor created.
void StartSound(display::Display& screen, platform::soundkit::SoundKit& kit,
                const SoundSettings& settings, SoundSession& session);
void StopSound(platform::soundkit::SoundKit& kit);

}  // namespace sound

// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/sound.hpp"

#include <algorithm>
#include <string>

#include "platform/program_exit.hpp"
#include "sound/messages.hpp"

namespace sound {

namespace {

using display::LineEnd;

constexpr std::uint32_t kDriverOffset = 0;
// Handed to the driver as its high byte, 4096 >> 8 = 16, so a size that is not a multiple of 256
// would lose its remainder.
constexpr std::uint16_t kBufferSize = 4096;
constexpr std::uint32_t kModuleOffset = 0;
constexpr std::uint8_t kUnusedChannel = 255;

// Throwing rather than returning lets the callers go on without an else branch, and objects on the
// stack are destroyed on the way out.
[[noreturn]] void EndWith(display::Display& screen, const std::string& message, int status) {
  screen.PrintText(message, LineEnd::yes);
  throw platform::ProgramExit{status};
}

}  // namespace

void StartSound(display::Display& screen, platform::soundkit::SoundKit& kit,
                const SoundSettings& settings, SoundSession& session) {
  // Port, IRQ and DMA go by reference; the values the kit writes back are not needed.
  std::uint16_t port = settings.SoundBaseAddress;
  auto irq = static_cast<std::uint8_t>(settings.SoundIrq);
  auto dma = static_cast<std::uint8_t>(settings.SoundDma);
  const std::int16_t result = kit.OpenCardDriver(
      settings.SoundDriverFile, kDriverOffset, static_cast<std::uint8_t>(settings.SoundQuality),
      static_cast<std::uint8_t>(kBufferSize >> 8), port, irq, dma);
  if (result != 0) EndWith(screen, DriverMessage(result), platform::kExitNormal);

  // This variable does two jobs: it carries the expanded-memory answer into ReadModule, and
  // afterwards it is tested as the result of the load.
  std::int16_t status = kit.HasExpandedMemory() != 0 ? 1 : 0;

  const platform::Result<platform::FileHandle> module = screen.OpenBinaryFile(kMusicModuleFile);
  if (!module)
    EndWith(screen,
            std::string("Cannot open or create ") + kMusicModuleFile + ": " + module.failure().reason,
            platform::kExitPlatformFailure);
  // Stored before the read, so the session holds the handle even when the module is then refused.
  session.module_handle = *module;

  kit.ReadModule(*module, kModuleOffset, status, session.ModuleHeader);
  if (status != 0) EndWith(screen, ModuleMessage(status), platform::kExitNormal);

  // Entries equal to 255 are left out wherever they stand: 0, 15, 255, 7 would count as 3.
  const auto& table = session.ModuleHeader.ChannelTable;
  session.ChannelCount = static_cast<std::int16_t>(
      std::count_if(table.begin(), table.end(), [](std::uint8_t pan) { return pan != kUnusedChannel; }));

  screen.PrintText("", LineEnd::yes);
  kit.StartMixer(static_cast<std::uint8_t>(session.ChannelCount), 0);
  kit.PlaySong();
}

// Undoes StartSound in reverse order: song, mixer, module, driver. The module file's handle is not
// touched here.
void StopSound(platform::soundkit::SoundKit& kit) {
  kit.HaltSong();
  kit.StopMixer();
  kit.DropModule();
  kit.CloseCardDriver();
}

}  // namespace sound

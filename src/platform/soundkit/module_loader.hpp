// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Module loading for ReadModule: the bytes come through the program's own file handle, libxmp
// loads them, and ModuleHeader is filled in the GDM header layout.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/disk.hpp"
#include "platform/soundkit/libxmp.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace platform::soundkit {

enum class LoadStatus : std::int16_t {
  Loaded = 0,
  Corrupt = 1,
  UnknownFormat = 2,
  BadFormatId = 3,
  OutOfMemory = 4,
  CannotUnpack = 5,
};
constexpr std::int16_t Code(LoadStatus status) { return static_cast<std::int16_t>(status); }

// libxmp's failures without a name of their own: this plus its error code. A file the system
// refuses gives kSystemErrorBase + errno.
inline constexpr std::int16_t kLibraryFailureBase = 20;
// Larger modules are taken for more than the memory there is.
inline constexpr std::size_t kMaxModuleBytes = 64 * 1024 * 1024;

struct ModuleBytes {
  std::int16_t status = 0;  // 0 when `bytes` holds everything from the offset to the end
  std::vector<std::uint8_t> bytes;
};
ModuleBytes ReadModuleBytes(Disk& disk, FileHandle file_handle, std::uint32_t file_offset);

// Loads `bytes` into `context` and fills `header` on success; the status of ReadModule.
std::int16_t LoadModule(xmp_context context, std::span<const std::uint8_t> bytes,
                        ModuleHeader& header);

// A GDM's header: the file's own first 157 bytes.
ModuleHeader HeaderFromGdm(std::span<const std::uint8_t> file, const xmp_module& module);

// The header a non-GDM module would have as a GDM: its title, tempo, and the pan map of its
// channels with 255 for the unused ones.
ModuleHeader HeaderFromModule(const xmp_module& module);

}  // namespace platform::soundkit

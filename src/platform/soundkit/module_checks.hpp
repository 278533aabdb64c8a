// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a module must be before and after libxmp 4.5 loads it: the kit plays GDM and S3M
// modules only, and refuses the loaded states libxmp's player mishandles.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/soundkit/libxmp.hpp"

namespace platform::soundkit {

enum class ModuleFormat { Gdm, S3m };

// The format the file's signatures name: "GDM\xFE" at 0 (its second ID is LoadModule's own
// check), or an S3M header's type 16 at 29 and "SCRM" at 44. nullopt for anything else.
std::optional<ModuleFormat> FormatOf(std::span<const std::uint8_t> bytes);

// Whether libxmp gives the bytes to its own loader for `format`. It tries its ~90 loaders in
// turn and the first whose test passes reads the file, so a GDM or S3M that also looks like a
// MOD or an IT would reach that loader instead.
bool LibxmpLoaderIs(std::span<const std::uint8_t> bytes, ModuleFormat format);

// The first state of a loaded module that libxmp 4.5 mishandles when it plays it.
enum class ModuleFault {
  SampleDataOutsideFile,
  SampleTooLong,
  LoopedSampleWithoutData,
  LoopOutsideSample,
};

// The longest sample the kit plays, in frames: libxmp's mixer counts the frames left to a
// sample's end, at a step down to 1/1000 of a frame, in an int.
inline constexpr int kMaxSampleFrames = 1 << 21;
std::optional<ModuleFault> FindModuleFault(const xmp_module& module);

}  // namespace platform::soundkit

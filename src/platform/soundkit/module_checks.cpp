// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/module_checks.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace platform::soundkit {

namespace {

constexpr std::string_view kGdmId = "GDM\xFE";
constexpr std::string_view kS3mId = "SCRM";
constexpr std::size_t kS3mIdAt = 44;
constexpr std::size_t kS3mTypeAt = 29;
constexpr std::uint8_t kS3mModuleType = 16;

bool HasAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view id) {
  if (bytes.size() < offset + id.size()) return false;
  return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// libxmp's names for the loaders it picks (xmp_test_info::type).
std::string_view LoaderName(ModuleFormat format) {
  return format == ModuleFormat::Gdm ? "General Digital Music" : "Scream Tracker 3";
}

}  // namespace

std::optional<ModuleFormat> FormatOf(std::span<const std::uint8_t> bytes) {
  if (HasAt(bytes, 0, kGdmId)) return ModuleFormat::Gdm;
  if (HasAt(bytes, kS3mIdAt, kS3mId) && bytes[kS3mTypeAt] == kS3mModuleType) return ModuleFormat::S3m;
  return std::nullopt;
}

bool LibxmpLoaderIs(std::span<const std::uint8_t> bytes, ModuleFormat format) {
  // The same loaders in the same order as xmp_load_module_from_memory; only their tests run.
  xmp_test_info info{};
  if (xmp_test_module_from_memory(bytes.data(), static_cast<long>(bytes.size()), &info) != 0) return false;
  return std::string_view(info.type) == LoaderName(format);
}

std::optional<ModuleFault> FindModuleFault(const xmp_module& module) {
  for (int i = 0; i < module.smp; ++i) {
    const xmp_sample& sample = module.xxs[i];
    // libxmp gives no voice a sample of length 0.
    if (sample.len == 0) continue;
    if (sample.data == nullptr) {
      // libxmp skips the data of a sample that would start at or past the end of the file, is
      // longer than it reads or has a negative length, and keeps the length and the loop flag.
      // Looped, the invert-loop effect (EFx) writes through the null pointer; either way the
      // mixer runs a voice over a length that overflows its frame count (the count turns
      // negative and the voice runs backwards).
      return (sample.flg & XMP_SAMPLE_LOOP) ? ModuleFault::LoopedSampleWithoutData
                                            : ModuleFault::SampleDataOutsideFile;
    }
    if (sample.len > kMaxSampleFrames) return ModuleFault::SampleTooLong;
    // Loaded data has its loop clamped; anything else would have the invert loop and the
    // mixer's loop step reach outside the data.
    if ((sample.flg & XMP_SAMPLE_LOOP) &&
        (sample.lps < 0 || sample.lps >= sample.lpe || sample.lpe > sample.len))
      return ModuleFault::LoopOutsideSample;
  }
  return std::nullopt;
}

}  // namespace platform::soundkit

// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a module as a GDM 1.0 file (little-endian; header, orders, sample headers,
// patterns, then unsigned 16-bit sample data).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "module.hpp"

namespace compose {

inline constexpr std::size_t kGdmHeaderSize = 157;
inline constexpr std::size_t kGdmSampleHeaderSize = 62;
inline constexpr std::size_t kGdmPanMapOffset = 81;
inline constexpr std::uint16_t kOriginalFormatS3m = 3;

namespace sample_flag {
inline constexpr std::uint8_t kLoop = 0x01;
inline constexpr std::uint8_t k16Bit = 0x02;
inline constexpr std::uint8_t kVolume = 0x04;
}  // namespace sample_flag

// Octave in the high nibble, note 1..12 (C = 1) in the low one.
std::uint8_t EncodeNote(Pitch pitch);

// One packed pattern including its two length bytes.
std::vector<std::uint8_t> EncodePattern(const Pattern& pattern, std::size_t channel_count);

// Throws ComposeError when the module does not fit the format.
std::vector<std::uint8_t> WriteGdm(const Module& module);

}  // namespace compose

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headers of a 16-bit PCM WAV file: the plain RIFF one, the one for a stream whose length
// is not known (a pipe), and the RF64 one (EBU Tech 3306) for data past what 32-bit sizes hold.
#include <array>
#include <cstdint>
#include <optional>

namespace platform::capture {

inline constexpr std::size_t kWavHeaderBytes = 44;
// RF64 adds its "ds64" chunk of 64-bit sizes between "WAVE" and "fmt ".
inline constexpr std::size_t kDs64ChunkBytes = 36;
inline constexpr std::size_t kRf64HeaderBytes = kWavHeaderBytes + kDs64ChunkBytes;
// A RIFF size says what follows its own 8 bytes; the file must stay within 32 bits of it.
inline constexpr std::uint64_t kLargestRiffBytes = 0xFFFF'FFFF;

struct WavFormat {
  std::uint32_t rate_hz = 0;
  std::uint16_t channels = 0;
  std::uint16_t block_bytes() const { return static_cast<std::uint16_t>(channels * 2); }
  std::uint32_t bytes_per_second() const { return rate_hz * block_bytes(); }
};

// The RIFF header for `data_bytes` of samples; without them, the sizes ffmpeg writes on a pipe
// (0xFFFFFFFF for both), which readers take as "up to the end of the stream".
std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const WavFormat& format, std::optional<std::uint32_t> data_bytes);
// The RF64 header, laid out as ffmpeg writes one: both 32-bit sizes 0xFFFFFFFF and the true ones
// in "ds64".
std::array<std::uint8_t, kRf64HeaderBytes> Rf64Header(const WavFormat& format, std::uint64_t data_bytes);

}  // namespace platform::capture

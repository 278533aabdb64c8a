// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/wav_header.hpp"

#include <span>

namespace platform::capture {

namespace {

// Lays out WAV headers field by field in fixed-size arrays and touches no file. Both builders run
// a Fields cursor over their array, first through the RIFF or RF64 part, then through
// FmtAndDataChunks, which ends the header where the samples begin. The calls must therefore follow
// file order, and their widths must add up to the array's size.
constexpr std::uint32_t kUnknownSize = 0xFFFF'FFFF;

// Little-endian fields, written one after another.
class Fields {
 public:
  explicit Fields(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
  // A four-character literal has five chars with its closing NUL, which is not written.
  Fields& Tag(const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(tag[i]);
    return *this;
  }
  Fields& U16(std::uint16_t v) { return Le(v, 2); }
  Fields& U32(std::uint32_t v) { return Le(v, 4); }
  Fields& U64(std::uint64_t v) { return Le(v, 8); }

 private:
  // Shifting gives the same bytes on any host: U16(0x1234) puts 0x34, then 0x12.
  Fields& Le(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bytes_[at_++] = static_cast<std::uint8_t>(v >> (8 * i));
    return *this;
  }
  std::span<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void FmtAndDataChunks(Fields& fields, const WavFormat& format, std::uint32_t data_size) {
  // Stereo at 44100 Hz gives blocks of 4 bytes and 176400 bytes per second.
  fields.Tag("fmt ").U32(16).U16(1)  // PCM
      .U16(format.channels).U32(format.rate_hz).U32(format.bytes_per_second())
      .U16(format.block_bytes()).U16(16)
      .Tag("data").U32(data_size);
}

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const WavFormat& format, std::optional<std::uint32_t> data_bytes) {
  std::array<std::uint8_t, kWavHeaderBytes> header{};
  Fields fields(header);
  // 1000 bytes of samples give 44 - 8 + 1000 = 1036. The sum is cut to 32 bits, so WavWriter asks
  // FitsRiff() first.
  fields.Tag("RIFF").U32(data_bytes ? static_cast<std::uint32_t>(kWavHeaderBytes - 8 + *data_bytes) : kUnknownSize);
  fields.Tag("WAVE");
  FmtAndDataChunks(fields, format, data_bytes.value_or(kUnknownSize));
  return header;
}

std::array<std::uint8_t, kRf64HeaderBytes> Rf64Header(const WavFormat& format, std::uint64_t data_bytes) {
  std::array<std::uint8_t, kRf64HeaderBytes> header{};
  Fields fields(header);
  fields.Tag("RF64").U32(kUnknownSize).Tag("WAVE");
  fields.Tag("ds64").U32(kDs64ChunkBytes - 8)
      .U64(kRf64HeaderBytes - 8 + data_bytes)  // the RIFF size
      .U64(data_bytes)
      .U64(data_bytes / format.block_bytes())  // sample frames
      .U32(0);                                 // no table of other chunks' sizes
  FmtAndDataChunks(fields, format, kUnknownSize);
  return header;
}

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#include "wav_reader.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace check {
namespace {

// Reads a whole WAV file into memory and walks its chunks until the first data chunk, whose
// samples become floats. The fmt chunk has to come before the data, since its format and bit depth
// decide how the samples are decoded. Numbers are put together byte by byte, low byte first, so
// the host's byte order does not matter.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::optional<Audio> ReadWav(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = path + " is not a WAV file";
    return std::nullopt;
  }
  Audio audio;
  int format = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = U32(bytes.data() + at + 4);
    const std::uint8_t* body = bytes.data() + at + 8;
    // A chunk may claim more bytes than the file holds; reads go by this smaller count.
    const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && available >= 16) {
      format = U16(body);
      audio.channels = U16(body + 2);
      audio.rate_hz = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      // The extensible form keeps the real format code in the first two bytes of its sub-format
      // field, 24 bytes in.
      if (format == 0xFFFE && available >= 26) format = U16(body + 24);  // extensible
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (format == 1 && bits == 16) {
        for (std::size_t i = 0; i + 1 < available; i += 2) {
          // Maps -32768 to -1.0 and 32767 to just under 1.0.
          audio.samples.push_back(static_cast<float>(static_cast<std::int16_t>(U16(body + i))) / 32768.0f);
        }
      } else if (format == 3 && bits == 32) {
        for (std::size_t i = 0; i + 3 < available; i += 4) {
          const std::uint32_t raw = U32(body + i);
          float value = 0;
          std::memcpy(&value, &raw, sizeof value);
          audio.samples.push_back(value);
        }
      } else {
        error = path + ": only 16-bit PCM or 32-bit float WAV is read";
        return std::nullopt;
      }
      return audio;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  error = path + " has no data";
  return std::nullopt;
}

}  // namespace check

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/wav_writer.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>

namespace platform::capture {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;
// RIFF sizes are 32-bit; the music stops being recorded rather than corrupt the file.
constexpr std::uint32_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

void Put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
  Put16(at, static_cast<std::uint16_t>(v));
  Put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}
void PutTag(std::uint8_t* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(tag[i]);
}

bool PatchSize(std::FILE* file, long offset, std::uint32_t value) {
  std::array<std::uint8_t, 4> bytes{};
  Put32(bytes.data(), value);
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, 4, file) == 4;
}

}  // namespace

Result<void> WavWriter::Open(const std::string& path, int rate_hz, int channels) {
  Discard();
  write_error_ = 0;
  if (rate_hz <= 0 || channels < 1 || channels > 2) return Failure{"no such sound format"};
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  file_ = std::move(*file);
  const auto block_bytes = static_cast<std::uint16_t>(channels * 2);
  std::array<std::uint8_t, kHeaderBytes> header{};
  PutTag(&header[0], "RIFF");
  Put32(&header[4], kHeaderBytes - 8);  // both sizes are patched at Close
  PutTag(&header[8], "WAVE");
  PutTag(&header[12], "fmt ");
  Put32(&header[16], 16);
  Put16(&header[20], 1);  // PCM
  Put16(&header[22], static_cast<std::uint16_t>(channels));
  Put32(&header[24], static_cast<std::uint32_t>(rate_hz));
  Put32(&header[28], static_cast<std::uint32_t>(rate_hz) * block_bytes);
  Put16(&header[32], block_bytes);
  Put16(&header[34], 16);
  PutTag(&header[36], "data");
  Put32(&header[40], 0);
  data_bytes_ = 0;
  if (Result<void> written = WriteBytes(file_.get(), header); !written) {
    file_.reset();
    return written;
  }
  return {};
}

void WavWriter::Write(std::span<const std::int16_t> interleaved) {
  if (!file_ || write_error() != 0) return;
  // Little-endian whatever the host, through a small buffer: this runs in the mixing path.
  std::array<std::uint8_t, 4096> bytes;
  constexpr std::size_t kSamplesPerChunk = bytes.size() / 2;
  while (!interleaved.empty()) {
    const std::size_t room = (kMaxDataBytes - data_bytes_) / 2;
    const std::size_t count = std::min({interleaved.size(), kSamplesPerChunk, room});
    if (count == 0) return;
    for (std::size_t i = 0; i < count; ++i)
      Put16(&bytes[2 * i], static_cast<std::uint16_t>(interleaved[i]));
    const std::size_t written = std::fwrite(bytes.data(), 1, 2 * count, file_.get());
    data_bytes_ += static_cast<std::uint32_t>(written);
    if (written != 2 * count) {
      write_error_ = errno != 0 ? errno : EIO;
      return;
    }
    interleaved = interleaved.subspan(count);
  }
}

Result<void> WavWriter::Close() {
  if (!file_) return {};
  if (const int error = write_error(); error != 0) {
    Discard();
    return SystemFailure("", error);
  }
  // A pipe cannot seek back: its header keeps the sizes it was sent with.
  const bool seekable = std::ftell(file_.get()) >= 0 && std::fseek(file_.get(), 0, SEEK_CUR) == 0;
  if (seekable && (!PatchSize(file_.get(), kRiffSizeOffset, kHeaderBytes - 8 + data_bytes_) ||
                   !PatchSize(file_.get(), kDataSizeOffset, data_bytes_))) {
    const int error = errno != 0 ? errno : EIO;
    Discard();
    return SystemFailure("", error);
  }
  return CloseOutputFile(std::move(file_));
}

}  // namespace platform::capture

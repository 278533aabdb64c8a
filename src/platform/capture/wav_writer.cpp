// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/wav_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <vector>

namespace platform::capture {

namespace {

int ErrnoOrEio() { return errno != 0 ? errno : EIO; }

Result<void> WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return SystemFailure("", written == 0 ? EIO : errno);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    at += written;
  }
  return {};
}

Result<void> ReadAt(int fd, std::span<std::uint8_t> bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t got = pread(fd, bytes.data(), bytes.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return SystemFailure("", got == 0 ? EIO : errno);
    bytes = bytes.subspan(static_cast<std::size_t>(got));
    at += got;
  }
  return {};
}

// Moves `count` bytes at `from` to `from + by`, last bytes first so that nothing is overwritten
// before it is moved. A kill halfway leaves one block twice; the block is whole sample frames,
// so what plays after it is still in step.
Result<void> MoveForward(int fd, off_t from, std::uint64_t count, off_t by) {
  std::vector<std::uint8_t> block(std::size_t{4} << 20);
  while (count > 0) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(count, block.size()));
    count -= size;
    const off_t at = from + static_cast<off_t>(count);
    const std::span<std::uint8_t> bytes(block.data(), size);
    if (Result<void> read = ReadAt(fd, bytes, at); !read) return read;
    if (Result<void> written = WriteAt(fd, bytes, at + by); !written) return written;
  }
  return {};
}

}  // namespace

Result<void> WavWriter::Open(const std::string& path, int rate_hz, int channels) {
  Discard();
  write_error_ = 0;
  if (rate_hz <= 0 || channels < 1 || channels > 2) return Failure{"no such sound format"};
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  file_ = std::move(*file);
  format_ = {static_cast<std::uint32_t>(rate_hz), static_cast<std::uint16_t>(channels)};
  rewritable_ = lseek(fileno(file_.get()), 0, SEEK_CUR) >= 0;
  data_bytes_ = 0;
  header_due_bytes_ = format_.bytes_per_second();
  const auto header = rewritable_ ? WavHeader(format_, 0) : WavHeader(format_, std::nullopt);
  // Flushed at once, so that the file is a WAV before its first second is.
  Result<void> written = WriteBytes(file_.get(), header);
  if (written && std::fflush(file_.get()) != 0) written = SystemFailure("", ErrnoOrEio());
  if (!written) file_.reset();
  return written;
}

void WavWriter::Write(std::span<const std::int16_t> interleaved) {
  if (!file_ || write_error() != 0) return;
  // Little-endian whatever the host, through a small buffer: this runs in the mixing path.
  std::array<std::uint8_t, 4096> bytes;
  constexpr std::size_t kSamplesPerChunk = bytes.size() / 2;
  while (!interleaved.empty()) {
    const std::size_t count = std::min(interleaved.size(), kSamplesPerChunk);
    for (std::size_t i = 0; i < count; ++i) {
      const auto sample = static_cast<std::uint16_t>(interleaved[i]);
      bytes[2 * i] = static_cast<std::uint8_t>(sample);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, 2 * count, file_.get());
    data_bytes_ += written;
    if (written != 2 * count) {
      write_error_ = ErrnoOrEio();
      return;
    }
    interleaved = interleaved.subspan(count);
  }
  if (rewritable_ && data_bytes_ >= header_due_bytes_) {
    header_due_bytes_ = data_bytes_ + format_.bytes_per_second();
    if (Result<void> updated = UpdateHeader(); !updated) {
      write_error_ = updated.failure().system_error != 0 ? updated.failure().system_error : EIO;
    }
  }
}

Result<void> WavWriter::UpdateHeader() {
  if (std::fflush(file_.get()) != 0) return SystemFailure("", ErrnoOrEio());
  const auto header = FitsRiff() ? WavHeader(format_, static_cast<std::uint32_t>(data_bytes_))
                                 : WavHeader(format_, std::nullopt);
  return WriteAt(fileno(file_.get()), header, 0);
}

// The data move up to make room for "ds64", then the RF64 header goes in front of them.
Result<void> WavWriter::BecomeRf64() {
  if (std::fflush(file_.get()) != 0) return SystemFailure("", ErrnoOrEio());
  const int fd = fileno(file_.get());
  if (Result<void> moved = MoveForward(fd, kWavHeaderBytes, data_bytes_, kDs64ChunkBytes); !moved) return moved;
  return WriteAt(fd, Rf64Header(format_, data_bytes_), 0);
}

Result<void> WavWriter::Close() {
  if (!file_) return {};
  if (const int error = write_error(); error != 0) {
    Discard();
    return SystemFailure("", error);
  }
  if (rewritable_) {
    if (Result<void> done = FitsRiff() ? UpdateHeader() : BecomeRf64(); !done) {
      Discard();
      return done;
    }
  }
  return CloseOutputFile(std::move(file_));
}

}  // namespace platform::capture

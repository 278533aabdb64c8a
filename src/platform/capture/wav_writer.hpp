// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --wav: 16-bit PCM as mixed. The header's sizes are filled in when the writer closes.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/capture/output_file.hpp"
#include "platform/failure.hpp"

namespace platform::capture {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() = default;  // an unclosed file is dropped
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  Result<void> Open(const std::string& path, int rate_hz, int channels);
  // May run on the audio thread; a failure stops the writing and is kept for write_error().
  void Write(std::span<const std::int16_t> interleaved);
  // The errno of the first failed write, 0 while every write went through.
  int write_error() const { return write_error_.load(std::memory_order_relaxed); }
  // Finishes the header and puts the file in place.
  Result<void> Close();
  // Drops the file unfinished.
  void Discard() { file_.reset(); }
  bool is_open() const { return static_cast<bool>(file_); }

 private:
  OutputFile file_;
  std::uint32_t data_bytes_ = 0;
  std::atomic<int> write_error_ = 0;
};

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --wav: 16-bit PCM as mixed. In a file the header's sizes are brought up to date with every
// second of sound, so that a run killed halfway leaves a WAV that plays up to about then, and
// are made exact when the writer closes; a file whose data outgrow the 32-bit sizes becomes
// RF64 then. On a pipe, which cannot be rewound, the header has the sizes of a stream of
// unknown length from the start.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/capture/output_file.hpp"
#include "platform/capture/wav_header.hpp"
#include "platform/failure.hpp"

namespace platform::capture {

class WavWriter {
 public:
  WavWriter() = default;
  // The RIFF size past which the file becomes RF64, lowered by tests to try that without 4 GiB.
  explicit WavWriter(std::uint64_t largest_riff_bytes) : largest_riff_bytes_(largest_riff_bytes) {}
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
  // Whether the data so far fit a plain RIFF header.
  bool FitsRiff() const { return kWavHeaderBytes - 8 + data_bytes_ <= largest_riff_bytes_; }
  // The header as it stands now: exact sizes while they fit, those of a stream past that.
  Result<void> UpdateHeader();
  Result<void> BecomeRf64();

  OutputFile file_;
  WavFormat format_;
  bool rewritable_ = false;  // a file, not a pipe: its header can be rewritten
  std::uint64_t data_bytes_ = 0;
  std::uint64_t header_due_bytes_ = 0;  // the data size at which the header is next updated
  std::uint64_t largest_riff_bytes_ = kLargestRiffBytes;
  std::atomic<int> write_error_ = 0;
};

}  // namespace platform::capture

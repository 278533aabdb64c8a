// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --wav: 16-bit PCM as mixed. The header's sizes are filled in when the writer closes.
#include <cstdint>
#include <span>
#include <string>

#include "platform/capture/output_file.hpp"
#include "platform/failure.hpp"

namespace platform::capture {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  Result<void> Open(const std::string& path, int rate_hz, int channels);
  void Write(std::span<const std::int16_t> interleaved);
  void Close();  // finishes the header; also run by the destructor
  bool is_open() const { return file_ != nullptr; }

 private:
  OutputFile file_;
  std::uint32_t data_bytes_ = 0;
};

}  // namespace platform::capture

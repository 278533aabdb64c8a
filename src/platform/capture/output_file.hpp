// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A file a capture writes, through stdio, with the system's reason when it cannot. A regular
// file is written as NAME.part beside its name, visible as a download tool's would be, and
// renamed into place only when it is closed whole: a failed run never leaves half a file under
// the user's name, and a killed one leaves what it had written where the user sees it. A .part
// that is there already (another run's, writing the same name now, or one left by a run that
// was killed) is never touched: this one takes NAME.1.part, NAME.2.part, ... A pipe, a FIFO or a
// device (and a symbolic link, whose target we do not replace) is written directly.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/failure.hpp"

namespace platform::capture {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { reset(); }
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Drops the file unfinished: a temporary is removed, a direct file is closed as it is.
  void reset();
  // The user's name for it.
  const std::string& path() const { return path_; }
  // Where the bytes go until the file is closed: the .part, or the file itself. For a library
  // that opens the file by name itself (FFmpeg's muxers).
  const std::string& writing_path() const { return temporary_.empty() ? path_ : temporary_; }
  // Whether the bytes go to a .part that is renamed at the end.
  bool renamed_at_close() const { return !temporary_.empty(); }

 private:
  friend Result<OutputFile> CreateOutputFile(const std::string& path);
  friend Result<void> CloseOutputFile(OutputFile file);
  std::FILE* file_ = nullptr;
  std::string path_;       // the user's name
  std::string temporary_;  // the .part; empty when written directly
};

// Ready for writing; an existing file stays as it is until the new one is closed whole.
// Fails with EEXIST when a great many .part files of that name are there already.
Result<OutputFile> CreateOutputFile(const std::string& path);
Result<void> WriteBytes(std::FILE* file, std::span<const std::uint8_t> bytes);
// Flushes, closes and puts it in place: a full disk is often told only here.
Result<void> CloseOutputFile(OutputFile file);
// The whole of `text` as the file at `path`.
Result<void> WriteTextFile(const std::string& path, const std::string& text);

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A file a capture writes, through stdio, with the system's reason when it cannot.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "platform/failure.hpp"

namespace platform::capture {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OutputFile = std::unique_ptr<std::FILE, FileCloser>;

// Created or emptied for writing.
Result<OutputFile> CreateOutputFile(const std::string& path);
Result<void> WriteBytes(std::FILE* file, std::span<const std::uint8_t> bytes);
// Flushes and closes it: a full disk is often told only here.
Result<void> CloseOutputFile(OutputFile file);
// The whole of `text` as the file at `path`.
Result<void> WriteTextFile(const std::string& path, const std::string& text);

}  // namespace platform::capture

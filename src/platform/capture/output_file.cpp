// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/output_file.hpp"

#include <cerrno>

namespace platform::capture {

Result<OutputFile> CreateOutputFile(const std::string& path) {
  OutputFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return SystemFailure("", errno);
  return file;
}

Result<void> WriteBytes(std::FILE* file, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return SystemFailure("", errno);
  return {};
}

Result<void> CloseOutputFile(OutputFile file) {
  if (!file) return {};
  if (std::fclose(file.release()) != 0) return SystemFailure("", errno);
  return {};
}

Result<void> WriteTextFile(const std::string& path, const std::string& text) {
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (Result<void> written = WriteBytes(file->get(), {bytes, text.size()}); !written) return written;
  return CloseOutputFile(std::move(*file));
}

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The PC's files: one data folder, its files opened by name and reached by DOS-like handle
// numbers. The handles still open are closed when the disk (the PC) goes, as DOS closed a
// program's files when it ended.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "platform/failure.hpp"
#include "platform/file_descriptor.hpp"

namespace platform {

// The music kit reports a file the system refused as this plus the system's error number.
inline constexpr std::int16_t kSystemErrorBase = 40;

using FileHandle = std::int16_t;

enum class FileAccess { Read, ReadWrite };
enum class FileKind { Regular, Directory, Other };

class Disk {
 public:
  explicit Disk(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // Never waits: a FIFO opens at once and fails at the first read.
  Result<FileHandle> Open(std::string_view name, FileAccess access);
  // A new empty file, opened for reading and writing (mode 0644 less the umask); fails when the
  // name exists, even as a dangling symbolic link (which the failure says it is).
  Result<FileHandle> Create(std::string_view name);
  // Fills `into` from `offset` on, or as much as there is before the end; the count read.
  Result<std::size_t> ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::byte> into);
  Result<FileKind> KindOf(FileHandle handle) const;
  void Close(FileHandle handle);

  std::size_t open_handles() const { return open_.size(); }
  // Why the last attempt to open or create `name` failed; nullopt when it did not, or when the
  // name was never tried.
  std::optional<std::string> Refusal(std::string_view name) const;
  // The operating system's descriptor behind `handle`, -1 when it is not open.
  int SystemHandle(FileHandle handle) const;

 private:
  Result<FileHandle> Keep(int fd);
  Result<FileHandle> Noted(std::string_view name, Result<FileHandle> opened);
  const FileDescriptor* Find(FileHandle handle) const;

  std::filesystem::path folder_;
  std::map<FileHandle, FileDescriptor> open_;
  std::map<std::string, std::string, std::less<>> refusals_;
  FileHandle next_handle_;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/disk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

namespace platform {

namespace {

// DOS gave handles 0-4 to its standard devices; a program's files started at 5.
constexpr FileHandle kFirstHandle = 5;

}  // namespace

// Gives files opened in one folder small handle numbers and keeps the system's descriptors behind
// them. Open and Create pass a new descriptor through Keep, which numbers it, and the outcome
// through Noted, which records or clears the refusal for that name. The later calls look the
// number up in open_, where one that is missing gives EBADF, or -1 from SystemHandle.
void FileDescriptor::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Disk::Disk(std::filesystem::path folder) : folder_(std::move(folder)), next_handle_(kFirstHandle) {}

Result<FileHandle> Disk::Open(std::string_view name, FileAccess access) {
  const int mode = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
  const std::string path = (folder_ / name).string();
  return Noted(name, Keep(::open(path.c_str(), mode | O_CLOEXEC | O_NONBLOCK)));
}

Result<FileHandle> Disk::Create(std::string_view name) {
  const std::filesystem::path path = folder_ / name;
  // O_EXCL: a name that is a dangling symbolic link is never followed to create a file elsewhere.
  Result<FileHandle> created =
      Keep(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644));
  if (created || created.failure().system_error != EEXIST) return Noted(name, std::move(created));
  // The system's "File exists" would send the user looking for a file that is not there.
  std::error_code error;
  // is_symlink looks at the link itself while exists follows it, so the two together single out a
  // link that leads nowhere. With `error` passed, neither throws for a system error.
  if (std::filesystem::is_symlink(path, error) && !std::filesystem::exists(path, error)) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    return Noted(name, Failure{"a dangling symbolic link to " + target.string(), EEXIST});
  }
  // An ordinary file in the way keeps the system's own EEXIST.
  return Noted(name, std::move(created));
}

// The refusal kept is that of the latest attempt: a success erases it, a new failure replaces it.
// The result itself passes through unchanged.
Result<FileHandle> Disk::Noted(std::string_view name, Result<FileHandle> opened) {
  if (opened) {
    if (const auto found = refusals_.find(name); found != refusals_.end()) refusals_.erase(found);
  } else {
    refusals_.insert_or_assign(std::string(name), opened.failure().reason);
  }
  return opened;
}

std::optional<std::string> Disk::Refusal(std::string_view name) const {
  const auto found = refusals_.find(name);
  if (found == refusals_.end()) return std::nullopt;
  return found->second;
}

Result<FileHandle> Disk::Keep(int fd) {
  // Keep has to run straight after ::open, while errno is still the one that call left.
  if (fd < 0) return SystemFailure("", errno);
  FileDescriptor file(fd);
  // Handles run from 5 to 32767, which is 32763 numbers, and at most 32762 may be open. One is
  // thus free whenever the search below starts, and it ends.
  if (open_.size() >= static_cast<std::size_t>(std::numeric_limits<FileHandle>::max() - kFirstHandle))
    return SystemFailure("", EMFILE);
  // The search starts at the last number given, not at 5: with 5 and 6 open and 5 closed, the next
  // file gets 7. After 32767 it goes round to 5.
  while (open_.contains(next_handle_)) {
    next_handle_ = next_handle_ == std::numeric_limits<FileHandle>::max() ? kFirstHandle
                                                                         : FileHandle(next_handle_ + 1);
  }
  const FileHandle handle = next_handle_;
  open_.emplace(handle, std::move(file));
  return handle;
}

// The pointer holds until this handle is closed; opening other files does not move a map's
// entries.
const FileDescriptor* Disk::Find(FileHandle handle) const {
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

// pread takes its offset with each call, so reads share no file position. An error after some
// bytes were read gives the failure, not the count.
Result<std::size_t> Disk::ReadAt(FileHandle handle, std::uint64_t offset,
                                 std::span<std::byte> into) {
  const FileDescriptor* file = Find(handle);
  if (!file) return SystemFailure("", EBADF);
  std::size_t filled = 0;
  while (filled < into.size()) {
    const std::uint64_t at = offset + filled;
    // Checked before the cast, since off_t is signed and a larger offset would not fit.
    if (at > static_cast<std::uint64_t>(std::numeric_limits<::off_t>::max()))
      return SystemFailure("", EINVAL);
    const ::ssize_t got = ::pread(file->get(), into.data() + filled, into.size() - filled,
                                  static_cast<::off_t>(at));
    if (got < 0) {
      if (errno == EINTR) continue;
      return SystemFailure("", errno);
    }
    // The end of the file is no failure: 100 bytes asked for at 40 before the end return 40, and
    // past the end 0.
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

Result<FileKind> Disk::KindOf(FileHandle handle) const {
  const FileDescriptor* file = Find(handle);
  if (!file) return SystemFailure("", EBADF);
  struct ::stat info {};
  // Asks the open descriptor, not the path, so the answer holds even if the name has since been
  // given to another file.
  if (::fstat(file->get(), &info) != 0) return SystemFailure("", errno);
  if (S_ISREG(info.st_mode)) return FileKind::Regular;
  return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::Other;
}

int Disk::SystemHandle(FileHandle handle) const {
  const FileDescriptor* file = Find(handle);
  return file ? file->get() : -1;
}

// A handle that is not open is ignored.
void Disk::Close(FileHandle handle) { open_.erase(handle); }

}  // namespace platform

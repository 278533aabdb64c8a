// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::capture {

namespace {

// Written directly: anything but a regular file (or nothing yet) under that name.
bool WrittenDirectly(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  return !S_ISREG(status.st_mode);
}

// NAME.part, then NAME.1.part, NAME.2.part, ...: a .part already there may be another run's,
// being written now, or all that is left of a killed one; neither is ours to replace.
constexpr int kLargestPartNumber = 999;

std::string PartName(const std::string& path, int number) {
  return number == 0 ? path + ".part" : path + "." + std::to_string(number) + ".part";
}

// The first free .part beside `path`, created for writing by this run alone; its name in `part`.
int CreatePart(const std::string& path, std::string& part) {
  for (int number = 0; number <= kLargestPartNumber; ++number) {
    part = PartName(path, number);
    const int fd = open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The mode a plain fopen would have given a new file, readable and writable by its owner
// whatever the mask says (emscripten's file system reports a mask of 0777).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>((0666 & ~mask) | 0600);
}

// A regular file written in place, readable too where we may (a WAV past 4 GiB reads its data
// back to move them).
std::FILE* OpenInPlace(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  return file || errno != EACCES ? file : std::fopen(path.c_str(), "wb");
}

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    reset();
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
  }
  return *this;
}

void OutputFile::reset() {
  if (!file_) return;
  std::fclose(std::exchange(file_, nullptr));
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

Result<OutputFile> CreateOutputFile(const std::string& path) {
  OutputFile output;
  output.path_ = path;
  if (WrittenDirectly(path)) {
    struct stat status {};
    const bool found = stat(path.c_str(), &status) == 0;
    if (found && S_ISDIR(status.st_mode)) return SystemFailure("", EISDIR);
    output.file_ = found && S_ISREG(status.st_mode) ? OpenInPlace(path) : std::fopen(path.c_str(), "wb");
    if (!output.file_) return SystemFailure("", errno);
    return output;
  }
  // An existing file we may not write stays refused, as opening it would have been.
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && access(path.c_str(), W_OK) != 0) return SystemFailure("", errno);
  std::string temporary;
  const int fd = CreatePart(path, temporary);
  if (fd < 0) {
    const int error = errno;
    // A file we may write in a folder we may not: written in place, as fopen would.
    if (!exists || error != EACCES) return SystemFailure("", error);
    output.file_ = OpenInPlace(path);
    if (!output.file_) return SystemFailure("", errno);
    return output;
  }
  // The file keeps the mode it had, or gets the one a new file would have.
  fchmod(fd, exists ? static_cast<mode_t>(existing.st_mode & 07777) : NewFileMode());
  output.file_ = fdopen(fd, "wb");
  if (!output.file_) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    return SystemFailure("", error);
  }
  output.temporary_ = std::move(temporary);
  return output;
}

Result<void> WriteBytes(std::FILE* file, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return SystemFailure("", errno);
  return {};
}

Result<void> CloseOutputFile(OutputFile file) {
  if (!file) return {};
  const bool flushed = std::fflush(file.file_) == 0 && std::ferror(file.file_) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(std::exchange(file.file_, nullptr)) == 0;
  const int close_error = errno;
  const std::string temporary = std::exchange(file.temporary_, {});
  Result<void> result;
  if (!flushed) {
    result = SystemFailure("", flush_error != 0 ? flush_error : EIO);
  } else if (!closed) {
    result = SystemFailure("", close_error);
  } else if (!temporary.empty() && std::rename(temporary.c_str(), file.path_.c_str()) != 0) {
    result = SystemFailure("", errno);
  } else {
    return {};
  }
  if (!temporary.empty()) unlink(temporary.c_str());
  return result;
}

Result<void> WriteTextFile(const std::string& path, const std::string& text) {
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (Result<void> written = WriteBytes(file->get(), {bytes, text.size()}); !written) return written;
  return CloseOutputFile(std::move(*file));
}

}  // namespace platform::capture

#include "sound/module_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sound {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OpenedFile OpenModuleFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) return {UniqueFd(fd), 0};
  const int read_write_error = errno;
  // Refused writing, not the file: reading alone may still be allowed.
  if (read_write_error == EACCES || read_write_error == EROFS || read_write_error == EPERM) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return {UniqueFd(fd), 0};
  }
  // The read-write attempt says why the file could be neither opened nor created.
  return {UniqueFd(), read_write_error};
}

}  // namespace sound

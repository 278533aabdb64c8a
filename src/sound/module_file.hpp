#pragma once
// The music module file: opened once and kept open, by its system handle, until the program ends.
#include <string>

namespace sound {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

struct OpenedFile {
  UniqueFd file;
  int error = 0;  // errno when `file` is not valid
};

// Read-write where the file allows it, else read-only; created empty (mode 0644) when missing.
OpenedFile OpenModuleFile(const std::string& name);

}  // namespace sound

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_identity.hpp"

#include <sys/stat.h>

namespace platform {

// Asks the system's stat for the file a path reaches and keeps its device and inode numbers,
// following symbolic links, so a dangling link gives nullopt.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  // An inode number is unique only within its device, so both are kept.
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace platform

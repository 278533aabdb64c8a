// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which file a name reaches: its device and inode, symbolic links followed. Two names of one
// file (a hard link, a bind mount) share it, so many names are told apart by a lookup each
// instead of comparing every pair.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.inode) ^ (std::hash<std::uint64_t>{}(id.device) << 1);
  }
};

// nullopt when the name reaches no file, or it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// A file's identity is shared by every name that reaches it, and by no other file.
#include "platform/file_identity.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/sound_files.hpp"

namespace {

namespace fs = std::filesystem;

// Gives two files, a hard link and two symbolic links to the identity lookup and compares the
// answers with that of `a`.
TEST(FileIdentity, IsSharedByTheNamesOfOneFileOnly) {
  const sound_fixtures::TempFolder folder;
  // Both files hold the same byte, so an identity taken from the contents would fail the check on
  // `b`.
  folder.Write("a", std::string_view("x"));
  folder.Write("b", std::string_view("x"));
  fs::create_hard_link(folder / "a", folder / "hard");
  fs::create_symlink(folder / "a", folder / "soft");
  fs::create_symlink(folder / "gone", folder / "dangling");

  const std::optional<platform::FileIdentity> a = platform::IdentityOf(folder / "a");
  // Without this stop, two empty results would compare equal below.
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(platform::IdentityOf(folder / "hard"), a);
  EXPECT_EQ(platform::IdentityOf(folder / "soft"), a);
  EXPECT_NE(platform::IdentityOf(folder / "b"), a);
  EXPECT_EQ(platform::IdentityOf(folder / "gone"), std::nullopt);
  EXPECT_EQ(platform::IdentityOf(folder / "dangling"), std::nullopt);
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/disk.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sound_files.hpp"

namespace {

using platform::Disk;
using platform::FileAccess;
using platform::FileHandle;
using platform::FileKind;
using sound_fixtures::TempFolder;

// Opens, reads, creates and closes real files in a temporary folder through Disk, and checks
// handles, kinds and failures against what the system says. Handles are Disk's own numbers, and
// SystemHandle gives the descriptor behind one, which the tests inspect with fcntl. This helper
// cuts its buffer to the bytes really read, so a short read shows as a shorter string; a failed
// read marks the test as failed and gives an empty one.
std::string Read(Disk& disk, FileHandle handle, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  const auto read = disk.ReadAt(handle, offset, std::as_writable_bytes(std::span(bytes.data(), size)));
  EXPECT_TRUE(read);
  bytes.resize(read ? *read : 0);
  return bytes;
}

TEST(Disk, OpensFilesOfItsFolderByNameAndReadsAtAnOffset) {
  TempFolder folder;
  folder.Write("TUNE.GDM", std::string_view("0123456789"));
  Disk disk(folder.path());
  const auto file = disk.Open("TUNE.GDM", FileAccess::Read);
  ASSERT_TRUE(file);
  EXPECT_EQ(Read(disk, *file, 0, 4), "0123");
  EXPECT_EQ(Read(disk, *file, 6, 100), "6789") << "a read stops at the end";
  // Reading at the end, or far past it as in the next line, succeeds with no bytes and is not a
  // failure.
  EXPECT_EQ(Read(disk, *file, 10, 4), "");
  EXPECT_EQ(Read(disk, *file, 1'000'000, 4), "");
}

TEST(Disk, SaysWhyAFileCannotBeOpened) {
  TempFolder folder;
  Disk disk(folder.path());
  const auto missing = disk.Open("MISSING", FileAccess::ReadWrite);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.failure().system_error, ENOENT);
  EXPECT_EQ(missing.failure().reason, std::strerror(ENOENT));
  // The only Open above failed, so 5, the number a first file would get, must still be unused.
  EXPECT_FALSE(disk.ReadAt(FileHandle{5}, 0, {})) << "a handle that is not open";
  EXPECT_FALSE(disk.KindOf(FileHandle{5}));
  EXPECT_EQ(disk.SystemHandle(FileHandle{5}), -1);
}

TEST(Disk, HandlesStartAtFiveAsOnDosAndAreFreedByClose) {
  TempFolder folder;
  folder.Write("A", std::string_view("a"));
  Disk disk(folder.path());
  const auto first = disk.Open("A", FileAccess::Read);
  const auto second = disk.Open("A", FileAccess::Read);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, 5);
  EXPECT_EQ(*second, 6);
  EXPECT_EQ(disk.open_handles(), 2u);
  disk.Close(*first);
  EXPECT_EQ(disk.open_handles(), 1u);
  // Closing the first handle must make it invalid and leave the second with its number and its
  // file.
  EXPECT_FALSE(disk.ReadAt(*first, 0, {}));
  EXPECT_EQ(Read(disk, *second, 0, 1), "a");
}

TEST(Disk, TellsRegularFilesFromFoldersAndFifosWithoutWaiting) {
  TempFolder folder;
  folder.Write("FILE", std::string_view("x"));
  std::filesystem::create_directory(folder / "FOLDER");
  // An ordinary open of a FIFO for reading waits for a writer. None ever comes here, so a Disk
  // that waited would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder / "FIFO").c_str(), 0600), 0);
  Disk disk(folder.path());
  struct Case {
    const char* name;
    FileKind kind;
  };
  for (const Case& c : {Case{"FILE", FileKind::Regular}, Case{"FOLDER", FileKind::Directory},
                        Case{"FIFO", FileKind::Other}}) {
    const auto file = disk.Open(c.name, FileAccess::Read);  // a FIFO without a writer opens at once
    ASSERT_TRUE(file) << c.name;
    const auto kind = disk.KindOf(*file);
    ASSERT_TRUE(kind) << c.name;
    EXPECT_EQ(*kind, c.kind) << c.name;
  }
}

TEST(Disk, CreatesAnEmptyFileForReadingAndWriting) {
  TempFolder folder;
  Disk disk(folder.path());
  const auto file = disk.Create("NEW");
  ASSERT_TRUE(file);
  EXPECT_EQ(std::filesystem::file_size(folder / "NEW"), 0u);
  // F_GETFL returns the access mode together with other flags; the mask leaves the mode alone,
  // which must be read and write.
  EXPECT_EQ(::fcntl(disk.SystemHandle(*file), F_GETFL) & O_ACCMODE, O_RDWR);
}

TEST(Disk, ClosesEveryHandleStillOpenWhenItGoes) {
  TempFolder folder;
  folder.Write("A", std::string_view("a"));
  std::vector<int> descriptors;
  {
    Disk disk(folder.path());
    for (int i = 0; i < 3; ++i) {
      const auto file = disk.Open("A", FileAccess::Read);
      ASSERT_TRUE(file);
      // The descriptors are noted while the disk is alive, as it can't be asked for them once the
      // block has ended.
      descriptors.push_back(disk.SystemHandle(*file));
    }
  }
  for (const int fd : descriptors) {
    errno = 0;
    // F_GETFD fails with EBADF on a closed descriptor. Nothing may be opened between the end of
    // the block and this check, since the system gives freed numbers out again and a closed one
    // would then look open.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd;
    EXPECT_EQ(errno, EBADF) << fd;
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// While a file is written it is NAME.part beside its name; a .part already there, another run's
// or a killed run's, is left alone, and two writers of one name each put a whole file in place.
#include "platform/capture/output_file.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/sound_files.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Result;
using platform::capture::OutputFile;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(OutputFile& file, const std::string& text) {
  ASSERT_TRUE(platform::capture::WriteBytes(
      file.get(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  std::fflush(file.get());
}

class PartFiles : public ::testing::Test {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path()))
      names.insert(entry.path().filename().string());
    return names;
  }
  sound_fixtures::TempFolder folder_;
  const std::string file_ = folder_ / "v.mkv";
};

TEST_F(PartFiles, AFileIsWrittenAsNamePartAndRenamedWhenWhole) {
  Result<OutputFile> file = platform::capture::CreateOutputFile(file_);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->writing_path(), file_ + ".part");
  Put(*file, "frames");
  EXPECT_EQ(Names(), std::set<std::string>{"v.mkv.part"});
  EXPECT_EQ(Contents(file_ + ".part"), "frames") << "what was written is there to see";
  ASSERT_TRUE(platform::capture::CloseOutputFile(std::move(*file)));
  EXPECT_EQ(Names(), std::set<std::string>{"v.mkv"});
  EXPECT_EQ(Contents(file_), "frames");
}

TEST_F(PartFiles, APartLeftByAKilledRunIsLeftAlone) {
  folder_.Write("v.mkv.part", std::string_view("killed"));
  folder_.Write("v.mkv.1.part", std::string_view("killed too"));
  Result<OutputFile> file = platform::capture::CreateOutputFile(file_);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->writing_path(), file_ + ".2.part");
  Put(*file, "new");
  ASSERT_TRUE(platform::capture::CloseOutputFile(std::move(*file)));
  EXPECT_EQ(Contents(file_), "new");
  EXPECT_EQ(Contents(file_ + ".part"), "killed");
  EXPECT_EQ(Contents(file_ + ".1.part"), "killed too");
}

// Two runs writing one name at once: each its own .part, the one that finishes last in place,
// whole; a writer dropped unfinished takes only its own .part away.
TEST_F(PartFiles, TwoWritersOfOneNameNeverMeet) {
  Result<OutputFile> first = platform::capture::CreateOutputFile(file_);
  Result<OutputFile> second = platform::capture::CreateOutputFile(file_);
  Result<OutputFile> dropped = platform::capture::CreateOutputFile(file_);
  ASSERT_TRUE(first && second && dropped);
  EXPECT_EQ(Names(), (std::set<std::string>{"v.mkv.part", "v.mkv.1.part", "v.mkv.2.part"}));
  Put(*first, "the first run's frames");
  Put(*second, "the second's");
  dropped->reset();
  ASSERT_TRUE(platform::capture::CloseOutputFile(std::move(*second)));
  EXPECT_EQ(Contents(file_), "the second's");
  EXPECT_EQ(Contents(file_ + ".part"), "the first run's frames");
  ASSERT_TRUE(platform::capture::CloseOutputFile(std::move(*first)));
  EXPECT_EQ(Contents(file_), "the first run's frames");
  EXPECT_EQ(Names(), std::set<std::string>{"v.mkv"});
}

}  // namespace

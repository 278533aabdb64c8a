// SPDX-License-Identifier: GPL-2.0-or-later
// Card driver files and music modules a user may have replaced with anything: each gives the
// result the kit's rules give, as one line on the text screen, and the program writes no file
// but the empty module it creates when that is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/program_exit.hpp"
#include "support/sound_files.hpp"
#include "support/module_builders.hpp"
#include "support/module_fixtures.hpp"
#include "sound/sound.hpp"
#include "support/screen_text.hpp"
#include "support/whole_run.hpp"
#include "support/case_name.hpp"

namespace {

namespace fs = std::filesystem;
using sound_fixtures::Bytes;
using sound_fixtures::DriverText;
using sound_fixtures::Pans;
using sound_fixtures::TempFolder;

// Answers: Pentium 60, Sound Blaster 16, port 220h, IRQ 5, DMA 1, 16 kHz; a second into the
// scene, quit.
constexpr const char* kSb16Keys = "3 5 2 2 2 1 +1 q";
// Differs from the keys above in the port, IRQ and DMA answers, which here ask for detection
// instead of fixed values.
constexpr const char* kAutodetectKeys = "3 5 9 8 7 1 +1 q";
// The kit calls made in a run whose music plays. A run stopped by a bad file makes fewer, which is
// how the test tells the two apart even when no message is expected.
constexpr std::size_t kAllKitCalls = 9;

// Searches upwards from the bottom row, as messages may be followed by empty rows. A screen
// without text gives an empty string.
std::string LastLine(const platform::vga::Vga& vga) {
  for (int row = platform::vga::kTextRows; row >= 1; --row) {
    std::string text = testing_support::TextRow(vga, row);
    if (!text.empty()) return text;
  }
  return {};
}

// What the folder holds, by name: the kind of each entry and a regular file's bytes. Nothing
// but regular files is opened, so a FIFO cannot block it.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // symlink_status does not follow links, so a dangling link or one to a device is recorded as a
    // link and its target is not opened.
    const fs::file_status status = entry.symlink_status();
    std::string what;
    if (fs::is_symlink(status)) {
      what = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream file(entry.path(), std::ios::binary);
      // A file of mode 000 cannot be read back, so its size stands in for its contents; both
      // snapshots then describe it in the same way.
      what = file ? "file " + std::string(std::istreambuf_iterator<char>(file), {})
                  : "unreadable file of " + std::to_string(entry.file_size()) + " bytes";
    } else {
      // Directories, FIFOs and the like are told apart by the number of their file type.
      what = "kind " + std::to_string(static_cast<int>(status.type()));
    }
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in.
    entries[entry.path().filename().string()] = what;
  }
  return entries;
}

void CopyShipped(const TempFolder& folder, const char* name) {
  fs::copy_file(sound_fixtures::ShippedDriver(name), folder / name);
}

// A failed ASSERT returns from this helper alone; the calling test goes on with its failure
// recorded.
void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// 4 KiB that are no text: every byte value, NULs included, in a scrambled order.
std::string BinaryGarbage() {
  std::string bytes(4096, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    // The fixed seed gives the same bytes in each run. They are taken from bit 16 upwards because
    // the low bits of such a generator repeat after short cycles.
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

// Starts from a default driver text and lets the caller spoil one part, so a rejection can be put
// down to that change. The parameter is a plain function pointer, so the lambdas passed in cannot
// capture anything.
DriverText With(void (*change)(DriverText&)) {
  DriverText text;
  change(text);
  return text;
}

void WriteSb16(const TempFolder& folder, const DriverText& text) { folder.Write("SB16.MSE", text.Text()); }

// A GDM 1.0 module whose header field at `at` is the 32-bit `value`.
Bytes GdmWith32(std::size_t at, unsigned value) {
  // The rest of the module stays as TinyGdm built it, which leaves the changed field as the one
  // difference.
  Bytes gdm = sound_fixtures::TinyGdm(Pans({0, 15}));
  sound_fixtures::Put32Le(gdm, at, value);
  return gdm;
}

// Header offsets of the GDM 1.0 layout.
constexpr std::size_t kOrderOffsetAt = 118;
// One byte holding the number of orders less one: 254 means 255 orders.
constexpr std::size_t kOrderCountAt = 122;
constexpr std::size_t kPatternOffsetAt = 123;
// Stored less one like the order count, so a zero here still claims one pattern.
constexpr std::size_t kPatternCountAt = 127;
constexpr std::size_t kSampleHeaderOffsetAt = 128;
constexpr std::size_t kSampleDataOffsetAt = 132;

// Points the field at 1000 bytes beyond the last byte, so the block it names starts outside the
// file.
Bytes PastTheEnd(std::size_t at) {
  const Bytes gdm = sound_fixtures::TinyGdm(Pans({0, 15}));
  return GdmWith32(at, static_cast<unsigned>(gdm.size() + 1000));
}

// The tiny GDM with 255 patterns (the most its count byte holds), all in its orders: the
// first plays the notes, the rest are 64 empty rows.
Bytes GdmWith255Patterns() {
  Bytes gdm = sound_fixtures::TinyGdm(Pans({0, 15}));
  // Reads the low two bytes of the 32-bit offset, which is enough as long as the first pattern
  // starts below 65536. The shift binds tighter than the OR.
  const std::size_t first = gdm[kPatternOffsetAt] | gdm[kPatternOffsetAt + 1] << 8;
  // A pattern begins with its own size, low byte first, and that size counts these two bytes too.
  const std::size_t first_size = gdm[first] | gdm[first + 1] << 8;
  // Copied out first, because the vector may move its storage when it grows and may not insert a
  // range of itself.
  const Bytes pattern0(gdm.begin() + static_cast<std::ptrdiff_t>(first),
                       gdm.begin() + static_cast<std::ptrdiff_t>(first + first_size));
  // The new patterns go after the existing data so that no other offset in the header has to
  // change. The old pattern remains in the file, but the header no longer points to it.
  const std::size_t patterns_at = gdm.size();
  gdm.insert(gdm.end(), pattern0.begin(), pattern0.end());
  for (int i = 1; i < 255; ++i) {
    gdm.push_back(66);  // its size: the two size bytes and 64 empty rows
    gdm.push_back(0);
    gdm.insert(gdm.end(), 64, 0);
  }
  // The patterns have to follow one another from this offset: the size at the head of each one
  // leads to the next.
  sound_fixtures::Put32Le(gdm, kPatternOffsetAt, static_cast<unsigned>(patterns_at));
  gdm[kPatternCountAt] = 254;  // counts less one
  const std::size_t orders_at = gdm.size();
  // Runs from 0 to 254, so each pattern is named once and the last index still fits in a byte.
  for (int i = 0; i < 255; ++i) gdm.push_back(static_cast<std::uint8_t>(i));
  sound_fixtures::Put32Le(gdm, kOrderOffsetAt, static_cast<unsigned>(orders_at));
  gdm[kOrderCountAt] = 254;
  return gdm;
}

// Changes the claim and not the data: 254 announces 255 patterns while the file still holds one.
Bytes ClaimsPatterns(std::uint8_t count_less_one) {
  Bytes gdm = sound_fixtures::TinyGdm(Pans({0, 15}));
  gdm[kPatternCountAt] = count_less_one;
  return gdm;
}

void ChmodNone(const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0), 0) << path; }

// One row of the tables below: the files to lay out, the keys to press and the result to expect.
// The first five members are given in order by each case; the permission flag is left out where it
// does not matter.
struct Hostile {
  // Names the case in failure output and, through CaseName, in the test's own name.
  const char* what;
  const char* keys;
  // Fills an empty folder before the first snapshot is taken, so whatever it creates counts as the
  // starting state.
  std::function<void(const TempFolder&)> files;
  int status;                        // the program's exit status
  std::optional<std::string> line;   // the text screen's last line; none when the music played
  bool needs_permission_checks = false;  // mode 000 means nothing to the superuser
};
// GoogleTest finds this by argument lookup and prints the case's description instead of its raw
// bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.what; }


class HostileFile : public ::testing::TestWithParam<Hostile> {};

// GoogleTest accepts only letters, digits and underscores here, so "10 MB long" becomes
// 10_MB_long. Descriptions within one suite must still differ after this replacement.
std::string CaseName(const ::testing::TestParamInfo<Hostile>& info) {
  std::string name;
  // The cast matters because isalnum is undefined for negative values, which a plain char may
  // hold.
  for (const char c : std::string_view(info.param.what))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

TEST_P(HostileFile, GivesItsResultAndWritesNothing) {
  const Hostile& hostile = GetParam();
  if (hostile.needs_permission_checks && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, where a file of mode 000 can still be read";
  TempFolder folder;
  hostile.files(folder);
  // Taken after the files are laid out and before the program starts, so that any difference found
  // later is the program's doing.
  const auto before = Snapshot(folder.path());

  testing_support::WholeRun run(hostile.keys, 0.0, folder.path());
  run.host.StopAfter(120);
  EXPECT_EQ(run.Run(), hostile.status);
  // Holds for both outcomes: a refused file and a scene that was shown and quit both end in text
  // mode.
  EXPECT_EQ(run.pc.vga().mode(), platform::vga::VideoMode::Text);
  // An expected line means that the sound start was cut short, so fewer kit calls are required;
  // without one, the full number shows that the music was started and the run went through to its
  // end.
  if (hostile.line) {
    EXPECT_EQ(LastLine(run.pc.vga()), *hostile.line);
    EXPECT_LT(run.kit.calls().size(), kAllKitCalls);
  } else {
    EXPECT_EQ(run.kit.calls().size(), kAllKitCalls);
  }

  auto after = Snapshot(folder.path());
  // Creating a missing module is the one change allowed. The new entry has to be empty, which
  // Snapshot writes as "file " with nothing after it, and is then removed so that the comparison
  // below covers the rest exactly.
  if (!before.contains(sound::kMusicModuleFile) && after.contains(sound::kMusicModuleFile)) {
    EXPECT_EQ(after[sound::kMusicModuleFile], "file ") << "the created module is empty";
    after.erase(sound::kMusicModuleFile);
  }
  EXPECT_EQ(after, before);
}

// Shared by the cases where the driver file can be read but its contents are refused. It is
// compared letter by letter, so its spelling has to match the program's.
const char* const kInvalidId = "MSE has invalid identification string (corrupt/non-existant)";

// Each case damages the driver file in one way. All of them end with status 0, since a sound
// failure is reported as a message and counts as a normal exit; the last case is valid and plays.
INSTANTIATE_TEST_SUITE_P(
    DriverFiles, HostileFile,
    ::testing::Values(
        Hostile{"empty", kSb16Keys, [](const TempFolder& f) { f.Write("SB16.MSE", ""); }, 0, kInvalidId},
        Hostile{"binary garbage", kSb16Keys, [](const TempFolder& f) { f.Write("SB16.MSE", BinaryGarbage()); },
                0, kInvalidId},
        Hostile{"10 MB long", kSb16Keys,
                [](const TempFolder& f) {
                  // Begins as a good driver text and is padded with line ends, so its size is what
                  // gets it refused.
                  std::string text = DriverText{}.Text();
                  text.resize(10 * 1024 * 1024, '\n');
                  f.Write("SB16.MSE", text);
                },
                0, "Insufficient memory for MSE file"},
        Hostile{"a directory", kSb16Keys, [](const TempFolder& f) { fs::create_directory(f / "SB16.MSE"); }, 0,
                "MSE disk read failure"},
        Hostile{"a FIFO", kSb16Keys, [](const TempFolder& f) { MakeFifo(f / "SB16.MSE"); }, 0,
                "MSE disk read failure"},
        Hostile{"a dangling symlink", kSb16Keys,
                [](const TempFolder& f) { fs::create_symlink("GONE.MSE", f / "SB16.MSE"); }, 0,
                "Unknown error on MSE startup 42"},
        Hostile{"unreadable", kSb16Keys,
                [](const TempFolder& f) {
                  WriteSb16(f, DriverText{});
                  ChmodNone(f / "SB16.MSE");
                },
                0, "Unknown error on MSE startup 53", true},
        Hostile{"only its first line", kSb16Keys,
                [](const TempFolder& f) { f.Write("SB16.MSE", "MSE 1.20 virtual card driver\n"); }, 0, kInvalidId},
        Hostile{"a key missing", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.max_rate.reset(); })); }, 0,
                kInvalidId},
        Hostile{"rate 0", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.max_rate = "0"; })); }, 0,
                kInvalidId},
        Hostile{"40 channels", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.channels = "40"; })); }, 0,
                kInvalidId},
        Hostile{"a port beyond 16 bits", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.ports = "220,10000"; })); }, 0,
                kInvalidId},
        Hostile{"port 0", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.ports = "0"; })); }, 0,
                kInvalidId},
        Hostile{"IRQ 99", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.irqs = "5,99"; })); }, 0,
                kInvalidId},
        Hostile{"a negative DMA", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.dmas = "-1"; })); }, 0,
                kInvalidId},
        // The answers ask for port 220h, IRQ 5 and DMA 1.
        Hostile{"without the port asked for", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.ports = "240"; })); }, 0,
                "Sound device does not respond"},
        Hostile{"without the IRQ asked for", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.irqs = "7"; })); }, 0,
                "Sound device does not respond"},
        Hostile{"without the DMA asked for", kSb16Keys,
                [](const TempFolder& f) { WriteSb16(f, With([](DriverText& text) { text.dmas = "3"; })); }, 0,
                "DMA channel not supported"},
        // Detection takes the first of each list, so any valid lists will do.
        Hostile{"odd lists, everything detected", kAutodetectKeys,
                [](const TempFolder& f) {
                  WriteSb16(f, With([](DriverText& text) {
                    // Unusual but accepted values: a port close to the top of the 16-bit range,
                    // IRQ 0 and DMA 7.
                    text.ports = "FFFE";
                    text.irqs = "0";
                    text.dmas = "7";
                  }));
                  // An S3M module under the GDM file name: it is expected to play, so the type has
                  // to come from the contents and not from the extension. Without any module the
                  // run would end in a load message instead.
                  f.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
                },
                0, std::nullopt}),
    CaseName);

// Pairs the module with the shipped driver, so the driver start succeeds and what follows depends
// on the module.
void WithSb16(const TempFolder& folder, const Bytes& module) {
  CopyShipped(folder, "SB16.MSE");
  folder.Write(sound::kMusicModuleFile, module);
}

// Two kinds of failure meet here. A module that opens but cannot be loaded gives the kit's message
// and status 0; one that cannot be opened at all ends the program with status 1 and the system's
// reason.
INSTANTIATE_TEST_SUITE_P(
    Modules, HostileFile,
    ::testing::Values(
        Hostile{"missing", kSb16Keys, [](const TempFolder& f) { CopyShipped(f, "SB16.MSE"); }, 0,
                "Could not autodetect module type"},
        Hostile{"empty", kSb16Keys, [](const TempFolder& f) { WithSb16(f, {}); }, 0,
                "Could not autodetect module type"},
        Hostile{"orders past its end", kSb16Keys, [](const TempFolder& f) { WithSb16(f, PastTheEnd(kOrderOffsetAt)); },
                0, "Module is corrupt"},
        Hostile{"patterns past its end", kSb16Keys,
                [](const TempFolder& f) { WithSb16(f, PastTheEnd(kPatternOffsetAt)); }, 0, "Module is corrupt"},
        Hostile{"sample headers past its end", kSb16Keys,
                [](const TempFolder& f) { WithSb16(f, PastTheEnd(kSampleHeaderOffsetAt)); }, 0,
                "Module is corrupt"},
        Hostile{"sample data past its end", kSb16Keys,
                [](const TempFolder& f) { WithSb16(f, PastTheEnd(kSampleDataOffsetAt)); }, 0,
                "Module is corrupt"},
        Hostile{"255 patterns claimed, one held", kSb16Keys,
                [](const TempFolder& f) { WithSb16(f, ClaimsPatterns(254)); }, 0, "Module is corrupt"},
        Hostile{"255 patterns held", kSb16Keys, [](const TempFolder& f) { WithSb16(f, GdmWith255Patterns()); }, 0,
                std::nullopt},
        Hostile{"read-only", kSb16Keys,
                [](const TempFolder& f) {
                  WithSb16(f, sound_fixtures::TinyGdm(Pans({0, 15})));
                  // Takes away write permission, and the music is still expected to play: an
                  // existing module has to be opened without asking for write access.
                  fs::permissions(f / sound::kMusicModuleFile, fs::perms::owner_read | fs::perms::group_read |
                                                                   fs::perms::others_read);
                },
                0, std::nullopt},
        Hostile{"unreadable", kSb16Keys,
                [](const TempFolder& f) {
                  WithSb16(f, sound_fixtures::TinyGdm(Pans({0, 15})));
                  ChmodNone(f / sound::kMusicModuleFile);
                },
                1, "Cannot open or create ORCHSTM.GDM: Permission denied", true},
        Hostile{"a directory", kSb16Keys,
                [](const TempFolder& f) {
                  CopyShipped(f, "SB16.MSE");
                  fs::create_directory(f / sound::kMusicModuleFile);
                },
                1, "Cannot open or create ORCHSTM.GDM: Is a directory"},
        // Not a regular file: refused before any read, as a pipe refuses reading at an offset.
        Hostile{"a FIFO", kSb16Keys,
                [](const TempFolder& f) {
                  CopyShipped(f, "SB16.MSE");
                  MakeFifo(f / sound::kMusicModuleFile);
                },
                0, "Unknown Load Error: 69"},
        Hostile{"a device without end", kSb16Keys,
                [](const TempFolder& f) {
                  // The link resolves to a device that supplies zeros without end, so a loader
                  // reading up to the end of the file would not return.
                  CopyShipped(f, "SB16.MSE");
                  fs::create_symlink("/dev/zero", f / sound::kMusicModuleFile);
                },
                0, "Unknown Load Error: 69"}),
    CaseName);

// StartSound alone on a text screen, over a module cut at each length of its 157-byte header.
TEST(HostileModule, CutAtEveryPointOfItsHeaderIsNeverLoaded) {
  const Bytes gdm = sound_fixtures::TinyGdm(Pans({0, 15}));
  TempFolder folder;
  CopyShipped(folder, "SB16.MSE");
  // Covers sizes 0 to one byte short of the whole header. The complete header is left out, as the
  // test is about cut ones.
  for (std::size_t size = 0; size < sound_fixtures::kGdmHeaderBytes; ++size) {
    // Adds the current size to any failure message, since the loop runs through many lengths in
    // one test.
    SCOPED_TRACE(size);
    folder.Write(sound::kMusicModuleFile, Bytes(gdm.begin(), gdm.begin() + static_cast<std::ptrdiff_t>(size)));
    // A new machine for each size gives an empty text screen, so the last line cannot be left over
    // from the size before.
    testing_support::TestPc machine(folder.path());
    display::Display screen(machine.pc);
    platform::soundkit::SoundKit kit(machine.host, machine.pc.disk());
    sound::SoundSettings settings;
    settings.SoundDriverFile = "SB16.MSE";
    sound::SoundSession session;
    // Stays empty if StartSound returns without throwing. The comparison with the exit status then
    // fails, so a cut module that was accepted cannot pass unnoticed.
    std::optional<int> status;
    try {
      sound::StartSound(screen, kit, settings, session);
    } catch (const platform::ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, platform::kExitNormal);
    // Without its whole first ID the file is no GDM at all; with it, a damaged one.
    EXPECT_EQ(LastLine(machine.pc.vga()), size < 4 ? "Could not autodetect module type" : "Module is corrupt");
    // The refused file keeps its length, including the empty one at size 0: the program neither
    // fills nor truncates it.
    EXPECT_EQ(fs::file_size(folder / sound::kMusicModuleFile), size);
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/sound.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/program_exit.hpp"
#include "support/fake_output.hpp"
#include "support/sound_files.hpp"
#include "support/module_builders.hpp"
#include "support/module_fixtures.hpp"
#include "support/screen_text.hpp"
#include "support/whole_run.hpp"
#include "support/case_name.hpp"

namespace {

using platform::soundkit::KitCall;
using sound_fixtures::Bytes;
using sound_fixtures::DriverText;
using sound_fixtures::Pans;
using sound_fixtures::TempFolder;

// Answers: Pentium 60, Sound Blaster 16, port 220h, IRQ 5, DMA 1, 16 kHz.
constexpr const char* kSb16Keys = "3 5 2 2 2 1";

// The order matters: FirstCalls cuts prefixes off this list and the tests compare them with the
// kit's record as whole vectors. An entry moved or inserted here changes what every count below
// stands for. A count of 3, for example, means OpenCardDriver, HasExpandedMemory and ReadModule,
// in that order.
const std::vector<KitCall> kAllCalls = {
    KitCall::OpenCardDriver, KitCall::HasExpandedMemory, KitCall::ReadModule,
    KitCall::StartMixer,     KitCall::PlaySong,          KitCall::HaltSong,
    KitCall::StopMixer,      KitCall::DropModule,        KitCall::CloseCardDriver};

// `count` may not exceed the size of kAllCalls, or the end iterator would lie past the list. 1
// gives OpenCardDriver alone; 5 ends with PlaySong, which is what a successful start leaves
// behind.
std::vector<KitCall> FirstCalls(std::size_t count) {
  return {kAllCalls.begin(), kAllCalls.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The bottom-most text row that holds anything.
std::string LastLine(const platform::vga::Vga& vga) {
  // Rows are numbered from 1, so the scan runs from kTextRows down to 1 inclusive.
  for (int row = platform::vga::kTextRows; row >= 1; --row) {
    std::string text = testing_support::TextRow(vga, row);
    if (!text.empty()) return text;
  }
  // A blank screen gives an empty string, which equals none of the expected messages, so the
  // comparison in the test fails.
  return {};
}

// copy_file without options throws when the destination exists, so this may run only once per
// folder.
void WriteSb16(const TempFolder& folder) {
  std::filesystem::copy_file(sound_fixtures::ShippedDriver("SB16.MSE"), folder / "SB16.MSE");
}

void WriteDriver(const TempFolder& folder, const std::string& name, const DriverText& text) {
  folder.Write(name, text.Text());
}

// One row of the failure table. `files` fills a fresh folder before the program starts. `what`
// also becomes the test's name through NamedByWhat, so two rows must still differ once their other
// characters have turned into '_'.
struct Failure {
  const char* what;
  const char* keys;
  std::function<void(const TempFolder&)> files;
  const char* message;
  std::size_t calls;  // how many kit operations ran
};
void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.what; }


class StartSoundFailure : public ::testing::TestWithParam<Failure> {};

// Each ends the program with status 0, its message as the text screen's last line, and no
// kit operation after the one that failed.
TEST_P(StartSoundFailure, EndsTheProgramWithItsMessage) {
  const Failure& failure = GetParam();
  TempFolder folder;
  // The files have to be in place before Run, because the program looks for them while it starts.
  failure.files(folder);
  testing_support::WholeRun run(failure.keys, 0.0, folder.path());
  run.host.StopAfter(60);
  EXPECT_EQ(run.Run(), platform::kExitNormal);
  // Checked before the text is read: the message only counts if the program ended on the text
  // screen.
  EXPECT_EQ(run.pc.vga().mode(), platform::vga::VideoMode::Text);
  EXPECT_EQ(LastLine(run.pc.vga()), failure.message);
  // Comparing whole vectors catches an extra call as well as a missing one. With a count of 1,
  // even a closing call after the failed OpenCardDriver would fail the test.
  EXPECT_EQ(run.kit.calls(), FirstCalls(failure.calls));
}

// Everything but the first line keeps its default, so the identification is the only thing that
// can be refused.
DriverText WrongFirstLine() {
  DriverText text;
  text.first_line = "MSE 1.10 virtual card driver";
  return text;
}

// A count of 1 marks a failure while the card driver is opened, a count of 3 one while the module
// is read. The module cases therefore need a driver that loads.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, StartSoundFailure,
    ::testing::Values(
        Failure{"missing driver", kSb16Keys, [](const TempFolder&) {},
                "Unknown error on MSE startup 42", 1},
        Failure{"driver in a symlink loop", kSb16Keys,
                [](const TempFolder& folder) {
                  // The relative target is resolved in the link's own folder, so the link points
                  // at itself. Opening it fails with a loop error instead of a missing file, hence
                  // 80 here and 42 above.
                  std::filesystem::create_symlink("SB16.MSE", folder / "SB16.MSE");
                },
                "Unknown error on MSE startup 80", 1},
        Failure{"wrong first line", kSb16Keys,
                [](const TempFolder& folder) { WriteDriver(folder, "SB16.MSE", WrongFirstLine()); },
                "MSE has invalid identification string (corrupt/non-existant)", 1},
        Failure{"driver too large", kSb16Keys,
                [](const TempFolder& folder) {
                  std::string text = DriverText{}.Text();
                  // 64 * 1024 + 1 = 65537 bytes, one over 64 KiB. The padding goes after a default
                  // driver text, so the size is what sets this file apart from a good one.
                  text.resize(64 * 1024 + 1, '\n');
                  folder.Write("SB16.MSE", text);
                },
                "Insufficient memory for MSE file", 1},
        Failure{"driver unreadable", kSb16Keys,
                [](const TempFolder& folder) { std::filesystem::create_directory(folder / "SB16.MSE"); },
                "MSE disk read failure", 1},
        // The Sound Blaster Pro has only 8-bit DMA channels: DMA 5 is asked for.
        Failure{"DMA the card lacks", "3 4 2 2 4 1",
                [](const TempFolder& folder) {
                  // The real driver is supplied so that the refusal comes from the answers.
                  // Against kSb16Keys only the second answer (the card) and the fifth (the DMA
                  // channel) differ.
                  std::filesystem::copy_file(sound_fixtures::ShippedDriver("SBPRO.MSE"), folder / "SBPRO.MSE");
                },
                "DMA channel not supported", 1},
        // The UltraSound cannot use IRQ 10.
        Failure{"IRQ the card lacks", "3 1 2 4 2 1",
                [](const TempFolder& folder) {
                  // Here the second answer picks the card and the fourth the IRQ; the others are
                  // those of kSb16Keys.
                  std::filesystem::copy_file(sound_fixtures::ShippedDriver("GUS.MSE"), folder / "GUS.MSE");
                },
                "Sound device does not respond", 1},
        Failure{"empty module", kSb16Keys,
                [](const TempFolder& folder) {
                  // Without a working driver the run would end at the first kit call and never
                  // reach the module.
                  WriteSb16(folder);
                  folder.Write("ORCHSTM.GDM", Bytes{});
                },
                "Could not autodetect module type", 3},
        Failure{"truncated GDM", kSb16Keys,
                [](const TempFolder& folder) {
                  WriteSb16(folder);
                  Bytes gdm = sound_fixtures::TinyGdm(Pans({0, 15}));
                  // Cutting the tail off keeps the start of the file, so the module is still
                  // recognised and fails later than the empty one, with a different message.
                  gdm.resize(120);
                  folder.Write("ORCHSTM.GDM", gdm);
                },
                "Module is corrupt", 3},
        Failure{"GDM with a bad second ID", kSb16Keys,
                [](const TempFolder& folder) {
                  WriteSb16(folder);
                  folder.Write("ORCHSTM.GDM", sound_fixtures::TinyGdm(Pans({0, 15}), "GMF5"));
                },
                "Bad format ID", 3}),
    testing_support::NamedByWhat{});

// The new file is read at once like any other module, so the run ends with the same message as the
// "empty module" case.
TEST(StartSound, CreatesAMissingModuleEmpty) {
  TempFolder folder;
  WriteSb16(folder);
  testing_support::WholeRun run(kSb16Keys, 0.0, folder.path());
  run.host.StopAfter(60);
  EXPECT_EQ(run.Run(), platform::kExitNormal);
  EXPECT_EQ(LastLine(run.pc.vga()), "Could not autodetect module type");
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "ORCHSTM.GDM"));
  EXPECT_EQ(std::filesystem::file_size(folder / "ORCHSTM.GDM"), 0u);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "ORCHSTM.GDM").c_str(), &info), 0);
  // The umask can only be read by setting it, so it is set to 0 and put back straight away. It
  // belongs to the whole process, so nothing may create files between the two calls.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mode is 0644 less the umask: 022 leaves 0644, 077 leaves 0600. The 0777 drops the file
  // type bits from st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
}

// A link whose target is missing is not a missing module: creating it would create the target,
// wherever the link points.
TEST(StartSound, ADanglingLinkAsTheModuleIsNeverFollowed) {
  TempFolder folder;
  WriteSb16(folder);
  // The folder must exist: with no parent folder, creating the target through the link would fail
  // anyway and the test would prove nothing.
  std::filesystem::create_directory(folder / "elsewhere");
  std::filesystem::create_symlink("elsewhere/target", folder / "ORCHSTM.GDM");
  testing_support::WholeRun run(kSb16Keys, 0.0, folder.path());
  run.host.StopAfter(60);
  EXPECT_EQ(run.Run(), platform::kExitPlatformFailure);
  EXPECT_EQ(LastLine(run.pc.vga()), "Cannot open or create ORCHSTM.GDM: a dangling symbolic link to elsewhere/target");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere" / "target"));
  // Also rules out a file created there under some other name.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
}

// A directory stands in the module's place: the name is taken, and a directory cannot be opened
// for writing.
TEST(StartSound, AModuleThatCanBeNeitherOpenedNorCreatedEndsWithStatus1) {
  TempFolder folder;
  WriteSb16(folder);
  std::filesystem::create_directory(folder / "ORCHSTM.GDM");
  testing_support::WholeRun run(kSb16Keys, 0.0, folder.path());
  run.host.StopAfter(60);
  EXPECT_EQ(run.Run(), platform::kExitPlatformFailure);
  EXPECT_EQ(LastLine(run.pc.vga()), "Cannot open or create ORCHSTM.GDM: Is a directory");
  // The module file is opened between HasExpandedMemory and ReadModule, so the kit is never asked
  // to read it.
  EXPECT_EQ(run.kit.calls(), FirstCalls(2));
}

// The second answer is 0 where kSb16Keys picks a card. The folder stays empty, since neither
// driver nor module should be needed.
TEST(StartSound, WithoutACardNoKitOperationIsCalled) {
  TempFolder folder;
  testing_support::WholeRun run("3 0 +1 q", 0.0, folder.path());
  run.host.StopAfter(120);
  EXPECT_EQ(run.Run(), platform::kExitNormal);
  EXPECT_TRUE(run.kit.calls().empty());
}

TEST(StartSound, PlaysThroughTheSceneAndStopsBeforeTheCredits) {
  TempFolder folder;
  WriteSb16(folder);
  // An S3M under the .GDM name: the start has to succeed whatever the extension says.
  folder.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
  testing_support::WholeRun run(std::string(kSb16Keys) + " +1 q", 0.0, folder.path());
  run.host.StopAfter(120);
  // At the first retrace of the scene's graphics screen the song is already playing.
  bool in_scene = false;
  // The callback runs at retraces throughout the run; `in_scene` lets the checks happen once, at
  // the first one in graphics mode.
  run.host.EveryRetrace([&](platform::Pc& pc) {
    if (in_scene || pc.vga().mode() != platform::vga::VideoMode::Graphics) return;
    in_scene = true;
    EXPECT_EQ(run.kit.calls(), FirstCalls(5));
    EXPECT_TRUE(run.host.audio_open());
    EXPECT_EQ(run.host.audio_format().rate_hz, 16'000);
    EXPECT_EQ(run.host.audio_format().channels, 2);
  });
  EXPECT_EQ(run.Run(), platform::kExitNormal);
  // Without this the test would pass even if the graphics screen never came up and the checks
  // inside the callback never ran.
  EXPECT_TRUE(in_scene);
  // The four calls added since the check in the scene are the stopping ones, HaltSong to
  // CloseCardDriver.
  EXPECT_EQ(run.kit.calls(), kAllCalls);
  EXPECT_FALSE(run.host.audio_open());
}

// StartSound on its own, on a text screen, in a folder of real files.
class StartSoundAlone : public ::testing::Test {
 protected:
  StartSoundAlone() : machine_(folder_.path()), screen_(machine_.pc) {
    WriteSb16(folder_);
    // Must be the name under which WriteSb16 stores the driver.
    settings_.SoundDriverFile = "SB16.MSE";
    settings_.SoundQuality = 22;
  }
  // The program's exit status, or nullopt when StartSound returned.
  std::optional<int> Start(platform::soundkit::SoundKit& kit) {
    // StartSound ends the program by throwing ProgramExit. Catching it here turns the status into
    // a value that tests can compare, while other exceptions still reach gtest.
    try {
      sound::StartSound(screen_, kit, settings_, session_);
    } catch (const platform::ProgramExit& exit) {
      return exit.status;
    }
    return std::nullopt;
  }
  std::optional<int> Start() { return Start(kit_); }

  // The module's descriptor in the operating system, for looking at how it is open.
  int ModuleDescriptor() { return machine_.pc.disk().SystemHandle(session_.module_handle.value()); }

  // The order of these members matters, since they are initialised in it: machine_ needs folder_'s
  // path, and screen_ and kit_ need machine_. Destruction runs the other way, so the kit goes
  // before the host and disk it was given.
  TempFolder folder_;
  testing_support::TestPc machine_;
  display::Display screen_;
  platform::soundkit::SoundKit kit_{machine_.host, machine_.pc.disk()};
  sound::SoundSettings settings_;
  sound::SoundSession session_;
};

struct CountCase {
  Bytes module;
  std::int16_t channels;
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.channels << " channels"; }


class ChannelCount : public StartSoundAlone, public ::testing::WithParamInterface<CountCase> {};

// Every position of the pan map is counted; a 255 does not end the count.
TEST_P(ChannelCount, CountsEveryUsedPosition) {
  // The module must be written before Start, which would otherwise create an empty one and end
  // with an error.
  folder_.Write("ORCHSTM.GDM", GetParam().module);
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(session_.ChannelCount, GetParam().channels);
  EXPECT_EQ(kit_.calls(), FirstCalls(5));
}

// {255, 0, 255, 3} has two used positions, 0 and 3; a count ending at the first 255 would give 0.
// {0, 15, 8, 8, 16} gives 5, so equal pans count separately and 16 counts as used. An empty map
// gives 0 and the song still starts.
INSTANTIATE_TEST_SUITE_P(PanMaps, ChannelCount,
                         ::testing::Values(CountCase{sound_fixtures::TinyGdm(Pans({255, 0, 255, 3})), 2},
                                           CountCase{sound_fixtures::TinyGdm(Pans({})), 0},
                                           CountCase{sound_fixtures::TinyGdm(Pans({0, 15, 8, 8, 16})), 5},
                                           CountCase{sound_fixtures::TinyS3m(), 4}));

TEST_F(StartSoundAlone, PrintsAnEmptyLineBeforeTheMusicStarts) {
  folder_.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
  // This line end moves the cursor to row 2. "after" lands on row 3 only if StartSound itself
  // prints exactly one more line end.
  screen_.PrintText("before", display::LineEnd::yes);
  ASSERT_EQ(Start(), std::nullopt);
  screen_.PrintText("after", display::LineEnd::no);
  EXPECT_EQ(testing_support::TextRow(machine_.pc.vga(), 1), "before");
  EXPECT_EQ(testing_support::TextRow(machine_.pc.vga(), 2), "");
  EXPECT_EQ(testing_support::TextRow(machine_.pc.vga(), 3), "after");
}

TEST_F(StartSoundAlone, KeepsTheModuleOpenForReadingAndWriting) {
  folder_.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
  ASSERT_EQ(Start(), std::nullopt);
  ASSERT_TRUE(session_.module_handle.has_value());
  // The access modes are values, not single bits, so the flags are masked with O_ACCMODE before
  // the comparison.
  EXPECT_EQ(::fcntl(ModuleDescriptor(), F_GETFL) & O_ACCMODE, O_RDWR);
  struct stat open_file {}, on_disk {};
  ASSERT_EQ(::fstat(ModuleDescriptor(), &open_file), 0);
  ASSERT_EQ(::stat((folder_ / "ORCHSTM.GDM").c_str(), &on_disk), 0);
  // The same inode shows that the open descriptor belongs to the file in the folder and not to a
  // copy.
  EXPECT_EQ(open_file.st_ino, on_disk.st_ino);
}

TEST_F(StartSoundAlone, LoadsAReadOnlyModule) {
  folder_.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
  // Replaces the whole mode with 0444, so opening for writing is refused to ordinary users and the
  // start has to make do with reading.
  std::filesystem::permissions(folder_ / "ORCHSTM.GDM", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(kit_.calls(), FirstCalls(5));
  // The superuser may write any file; everyone else gets it for reading only.
  const int expected_mode = ::geteuid() == 0 ? O_RDWR : O_RDONLY;
  EXPECT_EQ(::fcntl(ModuleDescriptor(), F_GETFL) & O_ACCMODE, expected_mode);
}

TEST_F(StartSoundAlone, HandsTheQualityToTheCard) {
  folder_.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
  // Replaces the fixture's 22 before Start reads it; the stream must then open at the card's
  // limit, 44'000 Hz.
  settings_.SoundQuality = 45;  // above the Sound Blaster 16's 44 kHz
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(machine_.host.audio_format().rate_hz, 44'000);
}

TEST_F(StartSoundAlone, WithoutAnAudioDeviceTheSoundDeviceDoesNotRespond) {
  sound_fixtures::FakeOutput no_device;
  no_device.device_present = false;
  // A second kit whose output refuses to open a stream. It shares the fixture's disk, so the
  // driver file is still found and the missing device is the only difference.
  platform::soundkit::SoundKit kit(no_device, machine_.pc.disk());
  EXPECT_EQ(Start(kit), platform::kExitNormal);
  EXPECT_EQ(LastLine(machine_.pc.vga()), "Sound device does not respond");
  EXPECT_EQ(kit.calls(), FirstCalls(1));
}

TEST_F(StartSoundAlone, StopSoundSilencesAndReleasesTheKitInOrder) {
  folder_.Write("ORCHSTM.GDM", sound_fixtures::TinyS3m());
  ASSERT_EQ(Start(), std::nullopt);
  // Follows a successful start, so the five starting calls are already recorded and StopSound has
  // to add exactly the last four of kAllCalls.
  sound::StopSound(kit_);
  EXPECT_EQ(kit_.calls(), kAllCalls);
  EXPECT_FALSE(machine_.host.audio_open());
}

}  // namespace

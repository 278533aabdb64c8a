// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/sound_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/soundkit/mixer.hpp"
#include "support/fake_output.hpp"
#include "support/sound_files.hpp"
#include "support/module_builders.hpp"
#include "support/module_fixtures.hpp"
#include "support/case_name.hpp"

namespace {

using platform::soundkit::KitCall;
using platform::soundkit::ModuleHeader;
using sound_fixtures::Bytes;
using sound_fixtures::DriverText;
using sound_fixtures::FakeOutput;
using sound_fixtures::Pans;
using sound_fixtures::TempFolder;

// An empty mix counts as silent, since all_of over nothing is true, so a check for silence does
// not prove that frames were delivered. A check that a mix is not silent does fail on an empty
// one.
bool Silent(const std::vector<std::int16_t>& mix) {
  return std::all_of(mix.begin(), mix.end(), [](std::int16_t s) { return s == 0; });
}

// A kit over a fake output, with its card driver and module files in a temporary folder.
class Kit : public ::testing::Test {
 protected:
  // Writes the driver text to disk first, because the kit loads a card driver by file name. The
  // resources go through members because OpenCardDriver takes them by reference and may change
  // them, which lets a test read them afterwards. The defaults 0xFFFF, 255 and 255 leave port, IRQ
  // and DMA to be detected.
  std::int16_t Open(const DriverText& text, std::uint8_t rate_khz = 22, std::uint16_t port = 0xFFFF,
                    std::uint8_t irq = 255, std::uint8_t dma = 255, std::uint8_t buffer_high = 16) {
    folder_.Write("CARD.MSE", text.Text());
    port_ = port;
    irq_ = irq;
    dma_ = dma;
    return kit_.OpenCardDriver("CARD.MSE", 0, rate_khz, buffer_high, port_, irq_, dma_);
  }
  // Each call replaces MODULE. If the file does not open, the check is recorded as a failure but
  // the result is still 0, so the status alone does not show that anything was read.
  std::int16_t Read(const Bytes& module, std::uint32_t offset = 0) {
    folder_.Write("MODULE", module);
    const platform::Result<platform::FileHandle> file = disk_.Open("MODULE", platform::FileAccess::Read);
    EXPECT_TRUE(file);
    std::int16_t status = 0;
    if (file) kit_.ReadModule(*file, offset, status, header_);
    return status;
  }
  // Card open, module loaded, mixer started over `channels` and the song playing.
  void Play(const DriverText& text, const Bytes& module, std::uint8_t channels) {
    // A fatal assertion in a helper returns from the helper only: the calling test is marked
    // failed but carries on after Play.
    ASSERT_EQ(Open(text), 0);
    ASSERT_EQ(Read(module), 0);
    kit_.StartMixer(channels, 0);
    kit_.PlaySong();
  }

  // The order of these members matters. The disk needs the folder's path, and the kit is built
  // over the output and the disk. Destruction runs backwards, so the kit closes its driver while
  // the output still exists.
  TempFolder folder_;
  FakeOutput output_;
  platform::Disk disk_{folder_.path()};
  platform::soundkit::SoundKit kit_{output_, disk_};
  ModuleHeader header_{};
  std::uint16_t port_ = 0;
  std::uint8_t irq_ = 0, dma_ = 0;
};

TEST_F(Kit, OpensTheAudioDeviceWithTheCard) {
  ASSERT_EQ(Open(DriverText{}, 16), 0);
  ASSERT_TRUE(output_.format.has_value());
  EXPECT_EQ(output_.format->rate_hz, 16'000);
  EXPECT_EQ(output_.format->channels, 2);
  EXPECT_NE(output_.source, nullptr);
}

TEST_F(Kit, MixesAMonoCardInMonoAtNoMoreThanItsTopRate) {
  DriverText mono;
  mono.channels = "1";
  mono.max_rate = "22";
  // The request is for 45 kHz, but the driver text caps the card at 22, so the device opens at
  // 22,000 Hz.
  ASSERT_EQ(Open(mono, 45), 0);
  EXPECT_EQ(output_.format->rate_hz, 22'000);
  EXPECT_EQ(output_.format->channels, 1);
}

TEST_F(Kit, WithoutAnAudioDeviceTheSoundDeviceDoesNotRespond) {
  output_.device_present = false;
  EXPECT_EQ(Open(DriverText{}), 6);
}

TEST_F(Kit, WithoutABufferThereAreNoMixingBuffers) { EXPECT_EQ(Open(DriverText{}, 22, 0xFFFF, 255, 255, 0), 8); }

TEST_F(Kit, WritesBackTheResourcesInUse) {
  ASSERT_EQ(Open(DriverText{}), 0);  // all detected
  EXPECT_EQ(port_, 0x220);
  EXPECT_EQ(irq_, 5);
  EXPECT_EQ(dma_, 1);
  // Opened again without closing first. Explicit values the card supports come back unchanged,
  // where the detected ones above replaced their placeholders.
  ASSERT_EQ(Open(DriverText{}, 22, 0x240, 7, 3), 0);
  EXPECT_EQ(port_, 0x240);
  EXPECT_EQ(irq_, 7);
  EXPECT_EQ(dma_, 3);
}

TEST_F(Kit, RefusesResourcesTheCardLacks) {
  // Each line names one bad resource and leaves the others to detection, so the status can only
  // come from that one: 6 for the port or the IRQ, 4 for the DMA channel.
  EXPECT_EQ(Open(DriverText{}, 22, 0x230), 6);
  EXPECT_EQ(Open(DriverText{}, 22, 0xFFFF, 2), 6);
  EXPECT_EQ(Open(DriverText{}, 22, 0xFFFF, 255, 5), 4);
  EXPECT_EQ(output_.source, nullptr);
}

TEST_F(Kit, MixesSilenceUntilTheSongPlaysAndAfterItHalts) {
  ASSERT_EQ(Open(DriverText{}), 0);
  EXPECT_TRUE(Silent(output_.Pull(512)));
  ASSERT_EQ(Read(sound_fixtures::TinyS3m()), 0);
  kit_.StartMixer(4, 0);
  EXPECT_TRUE(Silent(output_.Pull(512)));
  kit_.PlaySong();
  EXPECT_FALSE(Silent(output_.Pull(4096)));
  kit_.HaltSong();
  // The song fades out over a few milliseconds, then there is silence.
  const auto fade_frames = static_cast<std::size_t>(output_.format->rate_hz) *
                           platform::soundkit::Mixer::kStopRamp_ms / 1000;
  // Pulled only to use up the fade. At 22,000 Hz it takes 22 frames per millisecond of ramp;
  // checking for silence any sooner would catch the song still fading.
  output_.Pull(fade_frames);
  EXPECT_TRUE(Silent(output_.Pull(512)));
  kit_.StopMixer();
  kit_.DropModule();
  EXPECT_TRUE(Silent(output_.Pull(512)));
}

TEST_F(Kit, MixesOnlyTheChannelsItWasStartedWith) {
  // The module is loaded and playing, but a mixer started over 0 channels has nothing to add to
  // the mix.
  Play(DriverText{}, sound_fixtures::TinyS3m(), 0);
  EXPECT_TRUE(Silent(output_.Pull(4096)));
}

TEST_F(Kit, QuantisesAnEightBitCardsMixToEightBits) {
  DriverText eight_bit;
  eight_bit.bits = "8";
  Play(eight_bit, sound_fixtures::TinyS3m(), 4);
  const auto mix = output_.Pull(8192);
  // Needed before the next check, which a mix of zeros would also pass.
  EXPECT_FALSE(Silent(mix));
  // Eight-bit levels sit in the high byte of each 16-bit sample, so the low byte must be zero. The
  // remainder works for negative samples too: -512 % 256 is 0.
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](std::int16_t s) { return s % 256 == 0; }));
}

TEST_F(Kit, TheTuneRepeatsForAsLongAsItPlays) {
  Play(DriverText{}, sound_fixtures::TinyS3m(), 4);
  // The module lasts 64 rows of 6 ticks at 125 BPM: 7.68 s; mix 20 s, well past its end.
  const auto mix = output_.Pull(20 * 22'000);
  // Only the end is checked: 20 s falls in the third pass, which starts at 15.36 s, so sound there
  // means the tune has looped twice.
  EXPECT_FALSE(Silent(std::vector<std::int16_t>(mix.end() - 4096, mix.end())));
}

TEST_F(Kit, MixesFromAnotherThreadWhileTheSongIsHaltedAndDropped) {
  Play(DriverText{}, sound_fixtures::TinyS3m(), 4);
  // Copied before the thread starts, so the thread never reads output_.source, which closing the
  // driver clears.
  platform::AudioSource* source = output_.source;
  std::thread audio([source] {
    std::vector<std::int16_t> mix(1024);
    for (int i = 0; i < 200; ++i) source->Render(mix);
  });
  kit_.HaltSong();
  kit_.StopMixer();
  kit_.DropModule();
  // The thread must finish before the driver closes, because it still renders through the source
  // that closing takes away. How its 200 renders interleave with the three calls above varies from
  // run to run.
  audio.join();
  kit_.CloseCardDriver();
  EXPECT_EQ(output_.source, nullptr);
}

TEST_F(Kit, ClosingTheDriverClosesTheDeviceAndIsSafeTwice) {
  Play(DriverText{}, sound_fixtures::TinyS3m(), 4);
  kit_.CloseCardDriver();
  EXPECT_EQ(output_.source, nullptr);
  kit_.CloseCardDriver();
  EXPECT_EQ(kit_.calls().back(), KitCall::CloseCardDriver);
}

TEST(KitLifetime, TheKitClosesItsDriverWhenItGoes) {
  TempFolder folder;
  folder.Write("CARD.MSE", DriverText{}.Text());
  FakeOutput output;
  platform::Disk disk(folder.path());
  {
    platform::soundkit::SoundKit kit(output, disk);
    std::uint16_t port = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    ASSERT_EQ(kit.OpenCardDriver("CARD.MSE", 0, 22, 16, port, irq, dma), 0);
    // Shows the source was set; otherwise the check after the block would pass without the kit
    // having closed anything.
    ASSERT_NE(output.source, nullptr);
  }
  EXPECT_EQ(output.source, nullptr);
}

TEST_F(Kit, HasNoExpandedMemory) { EXPECT_EQ(kit_.HasExpandedMemory(), 0); }

struct StatusCase {
  const char* what;
  Bytes module;
  std::int16_t status;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. It prints the case's name instead of a dump of the object's bytes.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.what; }


// Takes its own copy, so the caller's module is untouched. A size above the current one would pad
// with zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Kit already derives from testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ModuleStatus : public Kit, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ModuleStatus, ComesFromTheFile) { EXPECT_EQ(Read(GetParam().module), GetParam().status) << GetParam().what; }

// Where a cut falls decides the status. An S3M has "SCRM" at bytes 44 to 47: cut to 47 bytes it
// loses the M and is not recognised (2), while cut to 80 it is recognised but too short (1). A GDM
// is known by its first ID, so a missing second ID gives 1 and a wrong one gives 3.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, ModuleStatus,
    ::testing::Values(
        StatusCase{"S3M", sound_fixtures::TinyS3m(), 0},
        StatusCase{"GDM", sound_fixtures::TinyGdm(Pans({0, 15, 8, 8})), 0},
        StatusCase{"empty file", {}, 2},
        StatusCase{"text", Bytes(300, 'x'), 2},
        StatusCase{"GDM cut inside its header", Cut(sound_fixtures::TinyGdm(Pans({0})), 100), 1},
        StatusCase{"GDM cut before its second ID", Cut(sound_fixtures::TinyGdm(Pans({0})), 60), 1},
        StatusCase{"GDM with a bad second ID", sound_fixtures::TinyGdm(Pans({0}), "GMFX"), 3},
        StatusCase{"S3M cut inside its header", Cut(sound_fixtures::TinyS3m(), 80), 1},
        StatusCase{"S3M cut before its signature", Cut(sound_fixtures::TinyS3m(), 47), 2}),
    testing_support::NamedByWhat{});

TEST_F(Kit, AReadFailureIsReportedByNumber) {
  // A folder can be opened here but not read, which gives a repeatable read error. The status is
  // 40 plus the errno value.
  std::filesystem::create_directory(folder_ / "FOLDER");
  const platform::Result<platform::FileHandle> folder = disk_.Open("FOLDER", platform::FileAccess::Read);
  ASSERT_TRUE(folder);
  std::int16_t status = 0;
  kit_.ReadModule(*folder, 0, status, header_);
  EXPECT_EQ(status, 40 + EISDIR);
}

TEST_F(Kit, ReadsTheModuleFromTheOffsetInsideTheFile) {
  Bytes packed(100, 'x');
  const Bytes s3m = sound_fixtures::TinyS3m("packed tune");
  packed.insert(packed.end(), s3m.begin(), s3m.end());
  // Text at the start of a file gives status 2, so 0 here means the 100 filler bytes were passed
  // over.
  ASSERT_EQ(Read(packed, 100), 0);
  EXPECT_EQ(std::string(header_.song_title.data(), 11), "packed tune");
}

TEST_F(Kit, GivesANonGdmModuleAGdmHeaderWithItsPanMap) {
  ASSERT_EQ(Read(sound_fixtures::TinyS3m("tiny tune")), 0);
  EXPECT_EQ(std::memcmp(header_.id.data(), "GDM\xFE", 4), 0);
  EXPECT_EQ(std::memcmp(header_.id2.data(), "GMFS", 4), 0);
  EXPECT_EQ(std::string(header_.song_title.data(), 9), "tiny tune");
  // Left, right, right, left at Scream Tracker's stereo pans (libxmp's 0x30 and 0xC0); the
  // rest are unused.
  EXPECT_EQ(header_.ChannelTable[0], 3);
  // The values fit scaling 0..255 to 0..15 with rounding: 0x30 is 48, and 48 * 15 / 255 = 2.8
  // gives 3; 0xC0 is 192, and 11.3 gives 11. Dividing by 16 would give 12 for the second.
  EXPECT_EQ(header_.ChannelTable[1], 11);
  EXPECT_EQ(header_.ChannelTable[2], 11);
  EXPECT_EQ(header_.ChannelTable[3], 3);
  EXPECT_TRUE(std::all_of(header_.ChannelTable.begin() + 4, header_.ChannelTable.end(),
                          [](std::uint8_t pan) { return pan == 255; }));
}

// Compares raw memory, so ModuleHeader must keep the file's layout, without padding, over its
// first 157 bytes. The file must hold at least that many.
void ExpectGdmHeader(const Bytes& file, const ModuleHeader& header) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 157, bytes));
}

TEST_F(Kit, KeepsAGdmsOwnHeader) {
  const Bytes gdm = sound_fixtures::TinyGdm(Pans({255, 0, 255, 3}));
  ASSERT_EQ(Read(gdm), 0);
  ExpectGdmHeader(gdm, header_);
  // Equal bytes do not show that the fields lie at the right offsets, so a few are also read by
  // name.
  EXPECT_EQ(header_.master_volume, 64);
  EXPECT_EQ(header_.bpm, 125);
  EXPECT_EQ(header_.original_format, 3);
}

TEST_F(Kit, LoadsOurTune) {
  const std::filesystem::path tune = std::filesystem::path(SL_DATA_DIR) / "ORCHSTM.GDM";
  if (!std::filesystem::exists(tune)) GTEST_SKIP() << "the tune has not been built";
  const platform::Result<platform::FileHandle> file = disk_.Open(tune.string(), platform::FileAccess::Read);
  ASSERT_TRUE(file);
  std::int16_t status = 0;
  kit_.ReadModule(*file, 0, status, header_);
  ASSERT_EQ(status, 0);
  Bytes bytes(157);
  // The expected header is read straight from the file, apart from the kit, and the handle must
  // still be usable after ReadModule.
  const auto read = disk_.ReadAt(*file, 0, std::as_writable_bytes(std::span(bytes)));
  ASSERT_TRUE(read && *read == 157);
  ExpectGdmHeader(bytes, header_);
  EXPECT_NE(header_.ChannelTable[0], 255);
}

TEST_F(Kit, RecordsEveryOperationInOrder) {
  Play(DriverText{}, sound_fixtures::TinyS3m(), 4);
  kit_.HasExpandedMemory();
  kit_.HaltSong();
  kit_.StopMixer();
  kit_.DropModule();
  kit_.CloseCardDriver();
  // The whole list must match, so an extra recorded call fails as surely as a missing one. Play
  // accounts for the first four entries, and even the expanded memory query is recorded.
  EXPECT_EQ(kit_.calls(), (std::vector<KitCall>{KitCall::OpenCardDriver, KitCall::ReadModule,
                                                KitCall::StartMixer, KitCall::PlaySong,
                                                KitCall::HasExpandedMemory, KitCall::HaltSong,
                                                KitCall::StopMixer, KitCall::DropModule,
                                                KitCall::CloseCardDriver}));
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Modules the fuzzers found the kit mishandling, each kept with the status it must now give.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/soundkit/module_checks.hpp"
#include "platform/soundkit/sound_kit.hpp"
#include "support/fake_output.hpp"
#include "support/sound_files.hpp"
#include "support/module_builders.hpp"
#include "support/module_fixtures.hpp"
#include "support/case_name.hpp"

namespace {

namespace sf = sound_fixtures;
using sf::Bytes;

// A GDM cut two bytes short of its header, BPM 0, its orders read from past its end. libxmp 4.5
// loaded it and started it at an order it never timed, at tempo 0: mixing it looped for ever
// on a 16-bit card and wrote past libxmp's buffer on an 8-bit one.
const Bytes kUntimedStart = {
    0x47, 0x44, 0x4d, 0xfe, 0x74, 0x69, 0x6e, 0x79, 0x20, 0x67, 0x64, 0x6d, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0xff, 0x60, 0x90, 0x00, 0x17, 0x74, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x74, 0x65, 0x73, 0x74, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x0d, 0x0a, 0x1a, 0x47, 0x4d, 0x46, 0x53, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0x00, 0x47, 0x44, 0x4d, 0xfe, 0x74, 0x69, 0x6e, 0x79, 0x20, 0x67, 0x64, 0x6d, 0x00,
    0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x74, 0x65, 0x8d, 0x8a, 0x73, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xfd, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0d, 0x0a, 0x1a, 0xe4, 0x1c, 0x1c, 0x1c, 0x1c, 0xe4, 0xe4, 0xe4};

constexpr sf::Effect kInvertLoop = {0x0E, 0xF8};  // GDM EF8: invert loop, fast
constexpr std::uint8_t kGdmSetSpeed = 0x0F;
constexpr std::uint8_t kS3mSetSpeed = 1;  // A

// One sample played on channel 0 in row 0 with `effect`, and the note again in row 4.
sf::ModuleSpec OneSample(sf::SampleSpec sample, sf::Effect effect = kInvertLoop) {
  sf::ModuleSpec spec;
  spec.samples = {sample};
  spec.cells = {{0, 0, 0x40, 1, {effect}}, {4, 0, 0x40, 1, {effect}}};
  return spec;
}

sf::ModuleSpec DataLeftOut(sf::ModuleSpec spec) {
  spec.last_data_left_out = true;
  return spec;
}

// Speed 0 in row 8, after a note has started.
sf::ModuleSpec SpeedZeroMidSong(std::uint8_t set_speed) {
  sf::ModuleSpec spec;
  spec.cells = {{0, 0, 0x40, 1, {}}, {8, 1, 0x40, 1, {{set_speed, 0}}}};
  return spec;
}

// An Impulse Tracker header: "IMPM", two orders, nothing else stored.
Bytes ItModule() {
  Bytes it(0xC2, 0);
  sf::PutText(it, 0, "IMPM");
  sf::PutText(it, 4, "impulse");
  sf::Put16Le(it, 0x20, 2);       // orders
  sf::Put16Le(it, 0x28, 0x0214);  // made with 2.14
  sf::Put16Le(it, 0x2A, 0x0214);
  it[0x30] = 128;  // global volume
  it[0x31] = 48;
  it[0x32] = 6;
  it[0x33] = 125;
  it[0xC0] = 0;
  it[0xC1] = 255;
  return it;
}

// The IT header with an S3M's type and "SCRM" where an S3M has them: libxmp reads it as IT.
Bytes ItWithS3mSignatures() {
  Bytes it = ItModule();
  it[29] = 16;
  sf::PutText(it, 44, "SCRM");
  return it;
}

// A Scream Tracker 2 header, whose tempo effect can set libxmp's speed to 0 mid-song.
Bytes StmModule() {
  Bytes stm(1168, 0);
  sf::PutText(stm, 0, "scream 2");
  sf::PutText(stm, 20, "!Scream!");
  stm[28] = 0x1A;
  stm[29] = 2;  // module
  stm[30] = 2;
  stm[31] = 21;
  stm[32] = 0x60;  // tempo
  stm[33] = 1;     // patterns
  stm[34] = 64;
  return stm;
}

// A GDM whose title and musician hold an S3M's type and "SCRM": libxmp tries its S3M loader
// first and reads the GDM as an S3M.
Bytes GdmThatIsAnS3m() {
  Bytes gdm = sf::BuildGdm(OneSample({}));
  gdm[29] = 16;
  sf::PutText(gdm, 44, "SCRM");
  return gdm;
}

sf::ModuleSpec TooLong() {
  sf::SampleSpec sample;
  sample.length = platform::soundkit::kMaxSampleFrames + 16;
  sample.looped = false;
  return OneSample(sample, {});
}

// The tiny MOD cut where its sample's data would start, with EF8 on that looped sample:
// libxmp's ProTracker player inverts the loop through the null data pointer (SIGSEGV).
Bytes ModInvertingALoopPastItsEnd() {
  constexpr std::size_t kPatternAt = 1084;
  Bytes mod = sf::TinyMod();
  mod.resize(kPatternAt + 64 * 4 * 4);
  mod[kPatternAt + 2] = 0x1E;  // sample 1, effect E
  mod[kPatternAt + 3] = 0xF8;  // F: invert loop
  return mod;
}

struct Finding {
  std::string what;
  Bytes module;
  std::int16_t status;
};

std::vector<Finding> Findings() {
  const sf::SampleSpec looped{};
  const sf::SampleSpec not_looped{64, 0, 0, false, false};
  const sf::SampleSpec looped_16{128, 0, 128, true, true};
  // Lengths libxmp does not read the data of: negative as an int, or above its 256 MiB limit.
  const sf::SampleSpec negative{0x80000000u, 0, 64, true, false};
  const sf::SampleSpec huge{0x20000000u, 0, 0, false, false};
  sf::ModuleSpec no_pattern_played;
  no_pattern_played.orders = {5};
  return {
      {"GDM start order never timed", kUntimedStart, 1},
      // libxmp keeps a null data pointer and the loop flag; the invert loop writes through it
      // wherever libxmp's ProTracker player runs it, and the mixer's frame count overflows.
      {"GDM looped sample at the end of the file, invert loop", sf::BuildGdm(DataLeftOut(OneSample(looped))), 1},
      {"S3M looped sample at the end of the file, invert loop", sf::BuildS3m(DataLeftOut(OneSample(looped))), 1},
      {"GDM looped sample of negative length, invert loop", sf::BuildGdm(DataLeftOut(OneSample(negative))), 1},
      // The mixer's frame count overflows on the length libxmp kept.
      {"GDM sample at the end of the file", sf::BuildGdm(DataLeftOut(OneSample(not_looped, {}))), 1},
      {"GDM sample longer than libxmp reads", sf::BuildGdm(DataLeftOut(OneSample(huge, {}))), 1},
      {"S3M sample longer than the mixer counts", sf::BuildS3m(TooLong()), 1},
      // libxmp starts at tempo 0 when no order names a stored pattern.
      {"S3M whose orders name no stored pattern", sf::BuildS3m(no_pattern_played), 1},
      // The GDM and S3M loaders ignore speed 0; other formats' players divide by it.
      {"GDM speed 0 mid-song", sf::BuildGdm(SpeedZeroMidSong(kGdmSetSpeed)), 0},
      {"S3M speed 0 mid-song", sf::BuildS3m(SpeedZeroMidSong(kS3mSetSpeed)), 0},
      {"Scream Tracker 2 module", StmModule(), 2},
      // libxmp's IT loader reads past a heap buffer; its MOD loaders take MOD-like files.
      {"IT module", ItModule(), 2},
      {"MOD", sf::TinyMod(), 2},
      {"MOD inverting a loop past its end", ModInvertingALoopPastItsEnd(), 2},
      {"IT with an S3M's signatures", ItWithS3mSignatures(), 1},
      {"GDM that libxmp takes for an S3M", GdmThatIsAnS3m(), 1},
      // What stays playable: the invert loop on sample data in the file, 8 and 16 bits.
      {"GDM invert loop on an 8-bit sample", sf::BuildGdm(OneSample(looped)), 0},
      {"GDM invert loop on a 16-bit sample", sf::BuildGdm(OneSample(looped_16)), 0},
      {"S3M empty looped sample", sf::BuildS3m(OneSample({0, 0, 64, true, false})), 0},
      // libxmp reads the key map at -1 inside the same instrument, a value it then clamps.
      {"S3M tone portamento before a channel's first note", sf::BuildS3m(OneSample(looped, {7, 0x20})), 0},
      {"GDM tone portamento before a channel's first note", sf::BuildGdm(OneSample(looped, {0x03, 0x20})), 0},
      // libxmp takes the log of the negative period and converts the NaN to int, then the
      // infinite period it gives to int: a pitch out of hearing, no memory touched.
      {"GDM vibrato swinging a pitch above the period table below zero",
       sf::BuildGdm(sf::VibratoAboveThePeriodTable()), 0},
  };
}

class ModuleFinding : public ::testing::TestWithParam<Finding> {};

// Read as the program reads it, on a 16-bit stereo and an 8-bit mono card; whatever loads must
// also mix for three seconds.
TEST_P(ModuleFinding, GivesItsStatusAndMixesSafely) {
  const Finding& finding = GetParam();
  sf::TempFolder folder;
  folder.Write("MODULE", finding.module);
  for (const auto& [bits, channels] : {std::pair{"16", "2"}, std::pair{"8", "1"}}) {
    SCOPED_TRACE(bits);
    sf::DriverText card;
    card.bits = bits;
    card.channels = channels;
    folder.Write("CARD.MSE", card.Text());
    sf::FakeOutput output;
    platform::Disk disk(folder.path());
    platform::soundkit::SoundKit kit(output, disk);
    std::uint16_t port = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    ASSERT_EQ(kit.OpenCardDriver("CARD.MSE", 0, 22, 16, port, irq, dma), 0);

    const platform::Result<platform::FileHandle> file = disk.Open("MODULE", platform::FileAccess::Read);
    ASSERT_TRUE(file);
    platform::soundkit::ModuleHeader header{};
    std::int16_t status = 0;
    kit.ReadModule(*file, 0, status, header);
    // Fatal: a wrong status may be a module whose mix never ends.
    ASSERT_EQ(status, finding.status) << finding.what;
    if (status != 0) continue;
    kit.StartMixer(32, 0);
    kit.PlaySong();
    output.Pull(3 * 22'000);
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, ModuleFinding, ::testing::ValuesIn(Findings()),
                         testing_support::NamedByWhat{});

}  // namespace

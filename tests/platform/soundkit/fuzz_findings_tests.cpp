// SPDX-License-Identifier: GPL-2.0-or-later
// Modules the fuzzers found the kit mishandling, each kept with the status it must now give.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/soundkit/sound_kit.hpp"
#include "support/fake_output.hpp"
#include "support/sound_files.hpp"
#include "support/module_fixtures.hpp"
#include "support/case_name.hpp"

namespace {

using sound_fixtures::Bytes;

struct Finding {
  const char* what;
  Bytes module;
  std::int16_t status;
};
void PrintTo(const Finding& finding, std::ostream* out) { *out << finding.what; }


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

class ModuleFinding : public ::testing::TestWithParam<Finding> {};

// Read as the program reads it, on a 16-bit and an 8-bit card; whatever loads must also mix.
TEST_P(ModuleFinding, GivesItsStatusAndNeverAMixThatCannotEnd) {
  const Finding& finding = GetParam();
  sound_fixtures::TempFolder folder;
  folder.Write("MODULE", finding.module);
  for (const char* bits : {"16", "8"}) {
    SCOPED_TRACE(bits);
    sound_fixtures::DriverText card;
    card.bits = bits;
    folder.Write("CARD.MSE", card.Text());
    sound_fixtures::FakeOutput output;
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
    output.Pull(4096);
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, ModuleFinding,
                         ::testing::Values(Finding{"start order never timed", kUntimedStart, 1}),
    testing_support::NamedByWhat{});

}  // namespace

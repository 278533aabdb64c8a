// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/card_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/sound_files.hpp"
#include "support/case_name.hpp"

namespace {

using platform::soundkit::CardDriver;
using platform::soundkit::ChooseResources;
using platform::soundkit::Code;
using platform::soundkit::DriverResult;
using platform::soundkit::MixFormatFor;
using platform::soundkit::ParseCardDriver;
using platform::soundkit::Resources;
using sound_fixtures::DriverText;
using sound_fixtures::TempFolder;

TEST(CardDriverFile, ReadsTheDocumentedLayoutWithItsRemarks) {
  // Remarks after a value are ignored, but the card's name keeps its blanks. Ports are read as
  // hexadecimal without a prefix, IRQs and DMA channels as decimal. The lists keep the file's
  // order, because detection takes the first entry.
  const auto driver = ParseCardDriver(
      "MSE 1.20 virtual card driver\n"
      "card=Sound Blaster Pro\n"
      "channels=2          1 = mono card\n"
      "bits=8              8-bit cards quantise the mix to 8 bits\n"
      "max_rate=22         kHz; a higher quality answer is clamped to it\n"
      "ports=220,240       hex; 0xFFFF (detect) takes the first\n"
      "irqs=5,7,2,10       255 (detect) takes the first\n"
      "dmas=1,0,3          255 (detect) takes the first\n");
  ASSERT_TRUE(driver.has_value());
  EXPECT_EQ(driver->card, "Sound Blaster Pro");
  EXPECT_EQ(driver->channels, 2);
  EXPECT_EQ(driver->bits, 8);
  EXPECT_EQ(driver->max_rate_khz, 22);
  EXPECT_EQ(driver->ports, (std::vector<std::uint16_t>{0x220, 0x240}));
  EXPECT_EQ(driver->irqs, (std::vector<std::uint8_t>{5, 7, 2, 10}));
  EXPECT_EQ(driver->dmas, (std::vector<std::uint8_t>{1, 0, 3}));
}

TEST(CardDriverFile, TakesDosLineEndsAndBlankLines) {
  // The line holding nothing but a carriage return counts as blank; one left on a value would
  // spoil the numbers.
  EXPECT_TRUE(ParseCardDriver("MSE 1.20 virtual card driver\r\ncard=X\r\n\r\nchannels=1\r\nbits=8\r\n"
                              "max_rate=22\r\nports=220\r\nirqs=7\r\ndmas=1\r\n"));
}

struct BadText {
  const char* what;
  DriverText text;
};
// GoogleTest finds this by argument type and shows the case's name in place of the struct's raw
// bytes.
void PrintTo(const BadText& bad, std::ostream* out) { *out << bad.what; }


class MalformedDriver : public ::testing::TestWithParam<BadText> {};

// Each case departs from the default text in one respect, so a refusal can be put down to that
// change.
TEST_P(MalformedDriver, IsRefused) { EXPECT_FALSE(ParseCardDriver(GetParam().text.Text())) << GetParam().what; }

// Applies one change to a fresh default text. The lambdas capture nothing, so they convert to a
// plain function pointer.
DriverText With(void (*change)(DriverText&)) {
  DriverText text;
  change(text);
  return text;
}

// reset() leaves a key out, while an empty string keeps the key without a value; both are refused.
// A newline inside a value smuggles in a further line: "1\ndmas=3" gives the key dmas twice. IRQ
// 16 and DMA 8 are the first numbers past the PC's ranges of 0 to 15 and 0 to 7.
INSTANTIATE_TEST_SUITE_P(
    EveryKey, MalformedDriver,
    ::testing::Values(
        BadText{"older version", With([](DriverText& text) { text.first_line = "MSE 1.10 virtual card driver"; })},
        BadText{"blank after id", With([](DriverText& text) { text.first_line += " "; })},
        BadText{"no first line", With([](DriverText& text) { text.first_line = "card=Test"; })},
        BadText{"no card", With([](DriverText& text) { text.card.reset(); })},
        BadText{"empty card", With([](DriverText& text) { text.card = ""; })},
        BadText{"no channels", With([](DriverText& text) { text.channels.reset(); })},
        BadText{"three channels", With([](DriverText& text) { text.channels = "3"; })},
        BadText{"no bits", With([](DriverText& text) { text.bits.reset(); })},
        BadText{"12 bits", With([](DriverText& text) { text.bits = "12"; })},
        BadText{"no max_rate", With([](DriverText& text) { text.max_rate.reset(); })},
        BadText{"rate not a number", With([](DriverText& text) { text.max_rate = "fast"; })},
        BadText{"rate above what can be mixed", With([](DriverText& text) { text.max_rate = "96"; })},
        BadText{"no ports", With([](DriverText& text) { text.ports.reset(); })},
        BadText{"port not hex", With([](DriverText& text) { text.ports = "22G"; })},
        BadText{"empty port list", With([](DriverText& text) { text.ports = ""; })},
        BadText{"empty list item", With([](DriverText& text) { text.ports = "220,,240"; })},
        BadText{"no irqs", With([](DriverText& text) { text.irqs.reset(); })},
        BadText{"IRQ 16", With([](DriverText& text) { text.irqs = "5,16"; })},
        BadText{"no dmas", With([](DriverText& text) { text.dmas.reset(); })},
        BadText{"DMA 8", With([](DriverText& text) { text.dmas = "8"; })},
        BadText{"key twice", With([](DriverText& text) { text.dmas = "1\ndmas=3"; })},
        BadText{"line without =", With([](DriverText& text) { text.dmas = "1\nstereo"; })}),
    testing_support::NamedByWhat{});

// Taking the value unchecked relies on the default text being valid. The malformed cases above
// rest on the same thing.
CardDriver TestCard() { return *ParseCardDriver(DriverText{}.Text()); }  // ports 220,240 irqs 5,7 dmas 1,3

// What the program asks for, the expected answer and, when that is Ready, the resources expected
// in use. Refused cases leave the last part empty.
struct ResourceCase {
  Resources asked;
  DriverResult result;
  Resources in_use;
};
// The stream stays in hexadecimal until told otherwise, hence the std::dec after the port. The
// conversions to int print numbers where a byte would print as a character.
void PrintTo(const ResourceCase& c, std::ostream* out) {
  *out << "port " << std::hex << c.asked.port << std::dec << " irq " << int{c.asked.irq} << " dma "
       << int{c.asked.dma};
}


class CardResources : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(CardResources, AreCheckedAgainstTheCard) {
  const ResourceCase& c = GetParam();
  const auto choice = ChooseResources(TestCard(), c.asked);
  EXPECT_EQ(choice.result, c.result);
  // A refusal is judged by its result alone; what in_use then holds is left open.
  if (c.result != DriverResult::Ready) return;
  EXPECT_EQ(choice.in_use.port, c.in_use.port);
  EXPECT_EQ(choice.in_use.irq, c.in_use.irq);
  EXPECT_EQ(choice.in_use.dma, c.in_use.dma);
}

// 0xFFFF and 255 ask for detection, field by field: {0xFFFF, 255, 0} detects the port and IRQ, but
// fails on DMA 0, which the card does not list. Values given outright must be in the card's lists,
// though not necessarily first: 0x240, 7 and 3 are all second entries.
INSTANTIATE_TEST_SUITE_P(
    DetectAndChoose, CardResources,
    ::testing::Values(ResourceCase{{0xFFFF, 255, 255}, DriverResult::Ready, {0x220, 5, 1}},
                      ResourceCase{{0x240, 7, 3}, DriverResult::Ready, {0x240, 7, 3}},
                      ResourceCase{{0x230, 5, 1}, DriverResult::NoResponse, {}},
                      ResourceCase{{0x220, 10, 1}, DriverResult::NoResponse, {}},
                      ResourceCase{{0x220, 5, 5}, DriverResult::DmaNotSupported, {}},
                      ResourceCase{{0xFFFF, 255, 0}, DriverResult::DmaNotSupported, {}},
                      // The port and line are checked before the channel.
                      ResourceCase{{0x230, 5, 5}, DriverResult::NoResponse, {}}));

TEST(MixFormat, ClampsTheQualityToTheCardsTopRate) {
  DriverText text;
  text.max_rate = "22";
  text.channels = "1";
  text.bits = "8";
  const CardDriver card = *ParseCardDriver(text.Text());
  // The quality is in kHz and the result in Hz: 45 is cut to the card's 22 and gives 22,000, while
  // 16 and 8 are below the limit and pass unchanged.
  EXPECT_EQ(MixFormatFor(card, 45).rate_hz, 22'000);
  EXPECT_EQ(MixFormatFor(card, 16).rate_hz, 16'000);
  EXPECT_EQ(MixFormatFor(card, 8).rate_hz, 8'000);
  EXPECT_EQ(MixFormatFor(card, 8).channels, 1);
  EXPECT_EQ(MixFormatFor(card, 8).bits, 8);
}

// Driver files in a fresh folder, read through a disk rooted there.
class LoadCardDriver : public ::testing::Test {
 protected:
  // Deriving from TempFolder makes sure the folder exists before the disk is built on its path,
  // since a base is constructed before the members. On the way out the disk goes first, then the
  // folder.
  struct Folder : TempFolder {
    platform::Disk disk{path()};
  } folder;
};

TEST_F(LoadCardDriver, GivesFortyPlusTheSystemErrorForAFileThatCannotBeOpened) {
  // A missing file is system error 2, ENOENT, which gives 42.
  EXPECT_EQ(platform::soundkit::LoadCardDriver(folder.disk, "MISSING.MSE", 0).result, 42);
  // A link to itself can never be resolved, so opening it fails with ELOOP. The test uses the
  // constant because its number differs between systems.
  std::filesystem::create_symlink("LOOP.MSE", folder / "LOOP.MSE");
  EXPECT_EQ(platform::soundkit::LoadCardDriver(folder.disk, "LOOP.MSE", 0).result, 40 + ELOOP);
}

TEST_F(LoadCardDriver, ReportsAReadFailure) {
  // A directory under the driver's name can be opened but not read as a file, which separates a
  // read failure from a failure to open.
  std::filesystem::create_directory(folder / "DIR.MSE");
  EXPECT_EQ(platform::soundkit::LoadCardDriver(folder.disk, "DIR.MSE", 0).result, Code(DriverResult::ReadFailure));
}

TEST_F(LoadCardDriver, TakesUpTo64KiB) {
  std::string text = DriverText{}.Text();
  // Blank lines are skipped by the parser, so the padded text remains a valid driver at exactly
  // 65,536 bytes. The one newline added below makes it too large.
  text.resize(64 * 1024, '\n');  // blank lines up to the limit
  folder.Write("FULL.MSE", text);
  EXPECT_EQ(platform::soundkit::LoadCardDriver(folder.disk, "FULL.MSE", 0).result, 0);
  folder.Write("OVER.MSE", text + "\n");
  EXPECT_EQ(platform::soundkit::LoadCardDriver(folder.disk, "OVER.MSE", 0).result, Code(DriverResult::FileTooLarge));
}

TEST_F(LoadCardDriver, ReadsFromTheOffsetInsideTheFile) {
  folder.Write("PACKED.MSE", "some other driver first\n" + DriverText{}.Text());
  // The leading line is 23 characters and a newline, so the driver begins at byte 24. Read from 0,
  // the same file starts with the wrong identification line.
  const auto file = platform::soundkit::LoadCardDriver(folder.disk, "PACKED.MSE", 24);
  ASSERT_EQ(file.result, 0);
  EXPECT_EQ(file.driver->card, "Test Card");
  EXPECT_EQ(platform::soundkit::LoadCardDriver(folder.disk, "PACKED.MSE", 0).result, Code(DriverResult::BadIdentification));
}

// The cards as the set-up dialogue names them: the Sound Blaster 1.xx and 2.xx are mono.
struct ShippedCard {
  const char* file;
  int channels;
};
// Shows the file name when a case fails.
void PrintTo(const ShippedCard& card, std::ostream* out) { *out << card.file; }


class ShippedDriver : public ::testing::TestWithParam<ShippedCard> {};

TEST_P(ShippedDriver, DescribesItsCard) {
  // The namespace is needed: inside this test the bare name ShippedDriver means the fixture class.
  // The empty name asks the helper for the folder itself, which becomes the disk's root.
  platform::Disk shipped(sound_fixtures::ShippedDriver(""));
  const auto file = platform::soundkit::LoadCardDriver(shipped, GetParam().file, 0);
  // The result must be 0 before the driver is dereferenced below.
  ASSERT_EQ(file.result, 0) << GetParam().file;
  const CardDriver& card = *file.driver;
  EXPECT_EQ(card.channels, GetParam().channels);
  // 8-bit cards have only the 8-bit DMA channels 0 to 3.
  if (card.bits == 8) {
    EXPECT_TRUE(std::all_of(card.dmas.begin(), card.dmas.end(), [](int dma) { return dma <= 3; }));
  }
}

// Test names may hold only letters, digits and underscores, so the file names, with their dots, go
// through CaseName.
INSTANTIATE_TEST_SUITE_P(SixCards, ShippedDriver,
                         ::testing::Values(ShippedCard{"GUS.MSE", 2}, ShippedCard{"SB1X.MSE", 1},
                                           ShippedCard{"SB2X.MSE", 1}, ShippedCard{"SBPRO.MSE", 2},
                                           ShippedCard{"SB16.MSE", 2}, ShippedCard{"PAS.MSE", 2}),
    [](const auto& named) { return testing_support::CaseName(named.param.file); });

}  // namespace

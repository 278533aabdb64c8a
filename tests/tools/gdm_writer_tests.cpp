// SPDX-License-Identifier: GPL-2.0-or-later
// The GDM writer: byte layout by the public GDM 1.0 description, and what libxmp (the
// reference loader) reads back.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "compose/compose_error.hpp"
#include "compose/gdm_writer.hpp"

namespace compose {
namespace {

// Checks the GDM bytes for notes, patterns and whole modules, then has libxmp load a written file.
// SmallModule is the common fixture; the layout tests follow the offsets in the header to each
// section, and the refusal test spoils one thing at a time in a new copy. The two readers assemble
// little-endian values and do no bounds check, so callers must know the bytes are there. The top
// byte is widened before its shift by 24, which could overflow an int.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Header offsets after the 32-byte pan map at 81.
constexpr std::size_t kMasterVolume = 113, kTempo = 114, kBpm = 115, kOriginalFormat = 116, kOrderOffset = 118,
                      kLastOrder = 122, kPatternOffset = 123, kLastPattern = 127, kSampleHeaderOffset = 128,
                      kSampleDataOffset = 132, kLastSample = 136;

// A module small enough to check by hand, with values that tell fields apart: pans at both ends
// and in the middle, one looped and one unlooped sample, and cells with different parts left out.
Module SmallModule() {
  Module module;
  module.title = "Test Tune";
  module.musician = "Us";
  module.speed = 6;
  module.bpm = 125;
  module.channels = {{"a", 0}, {"b", 15}, {"c", 8}};
  Sample looped{"pad", {}, 4, 16000, 40};
  // Twelve frames rising from -6000 to 5000; the loop set above starts at frame 4.
  for (int i = 0; i < 12; ++i) looped.pcm.push_back(static_cast<std::int16_t>(i * 1000 - 6000));
  // No loop start means no loop, and the values reach both ends of the signed range to test the
  // conversion to unsigned.
  Sample hit{"hit", {0, -32767, 32767, 1}, std::nullopt, 32000, 64};
  module.samples = {looped, hit};
  Pattern first;
  first.name = "first";
  // Cells list pitch, instrument, volume and effect. Instruments count from 1, so 1 is the pad, 2
  // the hit and 0 none.
  first.rows[0][0] = Cell{Pitch{5, 1}, 1, 40, Effect{effect_type::kVolumeSlide, 0x04}};
  first.rows[3][2] = Cell{Pitch{2, 9}, 2, std::nullopt, std::nullopt};
  first.rows[63][1] = Cell{std::nullopt, 0, std::nullopt, Effect{effect_type::kJump, 0}};
  Pattern second;
  second.name = "second";
  second.rows[10][1] = Cell{Pitch{4, 0}, 2, 64, std::nullopt};
  module.patterns = {first, second};
  // The order runs against the pattern numbering, so a writer that put out plain indexes would be
  // caught.
  module.orders = {1, 0};
  return module;
}

TEST(GdmWriter, NoteBytesHoldOctaveHighAndNoteFromOneLow) {
  struct Case {
    Pitch pitch;
    std::uint8_t byte;
  };
  // The octave fills the high four bits and semitone + 1 the low four: octave 4, semitone 9 gives
  // 0x4A. The + 1 keeps even the lowest note from being 0.
  for (const Case& c : {Case{{0, 0}, 0x01}, Case{{4, 0}, 0x41}, Case{{4, 9}, 0x4A}, Case{{5, 1}, 0x52},
                        Case{{7, 11}, 0x7C}}) {
    EXPECT_EQ(EncodeNote(c.pitch), c.byte) << c.pitch.octave << ":" << c.pitch.semitone;
  }
  // Octaves 0 to 7 are allowed; these two pitches lie just outside either end.
  EXPECT_THROW(EncodeNote(Pitch{8, 0}), ComposeError);
  EXPECT_THROW(EncodeNote(Pitch{-1, 11}), ComposeError);
}

TEST(GdmWriter, HeaderFollowsTheGdmLayout) {
  const std::vector<std::uint8_t> bytes = WriteGdm(SmallModule());
  // Fatal on failure, since the checks below index straight into the header.
  ASSERT_GT(bytes.size(), kGdmHeaderSize);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{'G', 'D', 'M', 0xFE}));
  // Building the string from a pointer reads up to the first zero byte, so this also checks that
  // the title is terminated.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "Test Tune");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36])), "Us");
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 68, bytes.begin() + 75),
            (std::vector<std::uint8_t>{13, 10, 26, 'G', 'M', 'F', 'S'}));
  EXPECT_EQ(bytes[75], 1);  // format version 1.0
  EXPECT_EQ(bytes[76], 0);
  // Pan map: the used channels from channel 0 on, then 255.
  EXPECT_EQ(bytes[kGdmPanMapOffset + 0], 0);
  EXPECT_EQ(bytes[kGdmPanMapOffset + 1], 15);
  EXPECT_EQ(bytes[kGdmPanMapOffset + 2], 8);
  for (std::size_t channel = 3; channel < 32; ++channel) EXPECT_EQ(bytes[kGdmPanMapOffset + channel], 255);
  EXPECT_EQ(bytes[kMasterVolume], 64);
  EXPECT_EQ(bytes[kTempo], 6);
  EXPECT_EQ(bytes[kBpm], 125);
  EXPECT_EQ(U16At(bytes, kOriginalFormat), kOriginalFormatS3m);
  // The three "last" fields hold the highest index, not a count: two orders give 1.
  EXPECT_EQ(bytes[kLastOrder], 1);
  EXPECT_EQ(bytes[kLastPattern], 1);
  EXPECT_EQ(bytes[kLastSample], 1);
  // Section offsets count from the start of the file, and each order is one byte naming a pattern.
  const std::uint32_t orders = U32At(bytes, kOrderOffset);
  EXPECT_EQ(bytes[orders], 1);
  EXPECT_EQ(bytes[orders + 1], 0);
  for (std::size_t at : {kOrderOffset, kPatternOffset, kSampleHeaderOffset, kSampleDataOffset}) {
    EXPECT_GE(U32At(bytes, at), kGdmHeaderSize);
    EXPECT_LT(U32At(bytes, at), bytes.size());
  }
}

TEST(GdmWriter, SamplesAreUnsignedSixteenBitWithLengthsInBytes) {
  const Module module = SmallModule();
  const std::vector<std::uint8_t> bytes = WriteGdm(module);
  const std::size_t looped = U32At(bytes, kSampleHeaderOffset);
  // Sample headers lie back to back, so the second starts one header size after the first.
  const std::size_t hit = looped + kGdmSampleHeaderSize;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[looped])), "pad");
  // Lengths and loop points count bytes, two to a frame: 12 frames make 24, and loop frame 4
  // becomes byte 8. The loop end equals the length, one past the last byte.
  EXPECT_EQ(U32At(bytes, looped + 45), 24u);  // 12 frames
  EXPECT_EQ(U32At(bytes, looped + 49), 8u);   // loop from frame 4
  EXPECT_EQ(U32At(bytes, looped + 53), 24u);  // to the end
  EXPECT_EQ(bytes[looped + 57], sample_flag::kLoop | sample_flag::k16Bit | sample_flag::kVolume);
  EXPECT_EQ(U16At(bytes, looped + 58), 16000);
  EXPECT_EQ(bytes[looped + 60], 40);
  EXPECT_EQ(bytes[looped + 61], 255);  // no default pan
  EXPECT_EQ(U32At(bytes, hit + 45), 8u);
  EXPECT_EQ(bytes[hit + 57], sample_flag::k16Bit | sample_flag::kVolume);
  // The hit's data follows the pad's: 0, -32767, 32767, 1 stored unsigned, little-endian.
  const std::size_t data = U32At(bytes, kSampleDataOffset) + 24;
  // Going unsigned adds 0x8000 to each value: -32767 becomes 0x0001, stored as 01 00, and 1
  // becomes 0x8001, stored as 01 80.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(data), bytes.begin() + static_cast<long>(data) + 8),
            (std::vector<std::uint8_t>{0x00, 0x80, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x80}));
}

TEST(GdmWriter, PatternsPackNoteVolumeInSlotZeroAndEffectInSlotOne) {
  Pattern pattern;
  pattern.rows[0][2] = Cell{Pitch{5, 1}, 3, 40, Effect{effect_type::kVolumeSlide, 0x04}};
  pattern.rows[1][0] = Cell{std::nullopt, 0, std::nullopt, Effect{effect_type::kJump, 0x07}};
  pattern.rows[2][1] = Cell{Pitch{4, 0}, 1, std::nullopt, std::nullopt};
  const std::vector<std::uint8_t> bytes = EncodePattern(pattern, 3);
  // A cell's first byte holds the channel in its low bits, plus 0x20 when note and instrument
  // follow and 0x40 when effects follow: 0x62 is channel 2 with both. In an effect byte 0x40 marks
  // slot 1 and 0x20 says another effect comes after, so 0x2C is volume in slot 0 and 0x4A the
  // slide in slot 1. A zero byte ends each row.
  const std::vector<std::uint8_t> expected_rows = {
      0x62, 0x52, 3, 0x2C, 40, 0x4A, 0x04, 0,  // channel 2: note, instrument, volume (more follows), slide
      0x40, 0x4B, 0x07, 0,                     // channel 0: the jump alone, in slot 1
      0x21, 0x41, 1, 0,                        // channel 1: a note without effects
  };
  // Two length bytes, 16 bytes for the three filled rows, and one zero for each of the 61 empty
  // rows make 79. The length word counts itself.
  ASSERT_EQ(bytes.size(), 2 + expected_rows.size() + 61);
  EXPECT_EQ(U16At(bytes, 0), bytes.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 2, bytes.begin() + 2 + static_cast<long>(expected_rows.size())),
            expected_rows);
  for (std::size_t i = 2 + expected_rows.size(); i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0);
}

TEST(GdmWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    void (*spoil)(Module&);
  };
  // Each case goes just past a limit: channel index 3 of three channels, order 2 with patterns 0
  // and 1, and a loop from frame 6 of 12, where the fixture's frame 4 is accepted.
  const Case cases[] = {
      {"a cell beyond the last channel", [](Module& m) { m.patterns[0].rows[5][3].volume = 10; }},
      {"no channels", [](Module& m) { m.channels.clear(); }},
      {"a pan above 15", [](Module& m) { m.channels[1].pan = 16; }},
      {"an order past the patterns", [](Module& m) { m.orders.push_back(2); }},
      {"no orders", [](Module& m) { m.orders.clear(); }},
      {"an empty sample", [](Module& m) { m.samples[1].pcm.clear(); }},
      {"a loop starting in the second half", [](Module& m) { m.samples[0].loop_start = 6; }},
  };
  for (const Case& c : cases) {
    // Built anew each time, so one case's damage cannot make the next one throw.
    Module module = SmallModule();
    c.spoil(module);
    EXPECT_THROW(WriteGdm(module), ComposeError) << c.what;
  }
}

TEST(GdmWriter, LibxmpReadsBackWhatWasWritten) {
  const Module module = SmallModule();
  std::vector<std::uint8_t> bytes = WriteGdm(module);
  // The context is an opaque pointer; holding it in a unique_ptr frees it even when an ASSERT
  // leaves the test early.
  std::unique_ptr<std::remove_pointer_t<xmp_context>, decltype(&xmp_free_context)> context(xmp_create_context(),
                                                                                         &xmp_free_context);
  ASSERT_EQ(xmp_load_module_from_memory(context.get(), bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info info{};
  xmp_get_module_info(context.get(), &info);
  // The module data belongs to the context and can be read only until it is released.
  const xmp_module& mod = *info.mod;
  EXPECT_STREQ(mod.name, "Test Tune");
  EXPECT_EQ(mod.chn, 3);
  EXPECT_EQ(mod.pat, 2);
  EXPECT_EQ(mod.len, 2);
  EXPECT_EQ(mod.xxo[0], 1);
  EXPECT_EQ(mod.spd, 6);
  EXPECT_EQ(mod.bpm, 125);
  // libxmp spreads the 16 pan positions over a byte in steps of 16: pan 0 gives 0 and pan 15 gives
  // 240.
  EXPECT_EQ(mod.xxc[0].pan, 0x80 - 8 * 16);
  EXPECT_EQ(mod.xxc[1].pan, 0x80 + 7 * 16);

  ASSERT_EQ(mod.smp, 2);
  // libxmp counts frames here, so the 24 bytes in the file come back as 12.
  EXPECT_EQ(mod.xxs[0].len, 12);
  EXPECT_EQ(mod.xxs[0].lps, 4);
  EXPECT_EQ(mod.xxs[0].lpe, 12);
  EXPECT_TRUE(mod.xxs[0].flg & XMP_SAMPLE_LOOP);
  EXPECT_TRUE(mod.xxs[0].flg & XMP_SAMPLE_16BIT);
  EXPECT_FALSE(mod.xxs[1].flg & XMP_SAMPLE_LOOP);
  EXPECT_EQ(mod.xxi[0].sub[0].vol, 40);
  // The loader turns the samples back to signed, so they must equal the values the fixture started
  // from.
  const auto* pcm = reinterpret_cast<const std::int16_t*>(mod.xxs[1].data);
  EXPECT_EQ(std::vector<std::int16_t>(pcm, pcm + 4), module.samples[1].pcm);

  // A pattern holds a track index for each channel, and the events lie in the track, one for each
  // row.
  auto event = [&](int pattern, int channel, int row) -> const xmp_event& {
    return mod.xxt[mod.xxp[pattern]->index[channel]]->event[row];
  };
  // libxmp numbers notes from C-0 = 1: octave 5, C# is 12 * 5 + 1 + 1.
  const xmp_event& note = event(0, 0, 0);
  // The expected value lies a further octave above that numbering: 60 + 2 + 12 = 74.
  EXPECT_EQ(note.note, 12 * 5 + 2 + 12);
  EXPECT_EQ(note.ins, 1);
  // The cell's volume comes back as effect 0x0C in the first slot, which leaves the second for the
  // slide.
  EXPECT_EQ(note.fxt, 0x0C);
  EXPECT_EQ(note.fxp, 40);
  EXPECT_EQ(note.f2t, 0x0A);
  EXPECT_EQ(note.f2p, 0x04);
  EXPECT_EQ(event(0, 2, 3).note, 12 * 2 + 10 + 12);
  // The jump has no volume beside it, yet it still arrives in the second slot, as it was written.
  EXPECT_EQ(event(0, 1, 63).f2t, 0x0B);
  EXPECT_EQ(event(1, 1, 10).note, 12 * 4 + 1 + 12);
  // Frees the module's data, so mod, pcm and note must not be used after this; the context itself
  // goes with the unique_ptr.
  xmp_release_module(context.get());
}

}  // namespace
}  // namespace compose

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small music modules built byte by byte, so tests do not depend on the tune being composed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sound_fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void PutText(Bytes& bytes, std::size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}
inline void Put16Be(Bytes& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}
inline void Put16Le(Bytes& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void Put32Le(Bytes& bytes, std::size_t at, unsigned value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A four-channel ProTracker module: one pattern whose first row starts a looped square wave
// on every channel, so each channel sounds from the first row on.
inline Bytes TinyMod(std::string_view title = "tiny tune") {
  constexpr std::size_t kSampleWords = 32;
  constexpr std::size_t kPatternAt = 1084;
  constexpr std::size_t kPatternBytes = 64 * 4 * 4;
  Bytes mod(kPatternAt + kPatternBytes + 2 * kSampleWords, 0);
  PutText(mod, 0, title.substr(0, 20));
  PutText(mod, 20, "square");
  Put16Be(mod, 42, kSampleWords);  // length in words
  mod[45] = 64;                    // volume
  Put16Be(mod, 46, 0);             // loop start
  Put16Be(mod, 48, kSampleWords);  // loop length
  for (std::size_t s = 1; s < 31; ++s) Put16Be(mod, 20 + 30 * s + 28, 1);  // empty samples: loop 1
  mod[950] = 1;    // song length
  mod[951] = 127;  // restart
  PutText(mod, 1080, "M.K.");
  constexpr unsigned kPeriod = 428;  // C-2
  for (std::size_t channel = 0; channel < 4; ++channel) {
    const std::size_t at = kPatternAt + 4 * channel;
    mod[at] = static_cast<std::uint8_t>(kPeriod >> 8);  // sample 1: high nibble 0
    mod[at + 1] = static_cast<std::uint8_t>(kPeriod & 0xFF);
    mod[at + 2] = 0x10;  // sample 1, no effect
  }
  const std::size_t sample_at = kPatternAt + kPatternBytes;
  for (std::size_t i = 0; i < 2 * kSampleWords; ++i)
    mod[sample_at + i] = static_cast<std::uint8_t>(i % 16 < 8 ? 100 : -100);
  return mod;
}

// The GDM 1.0 file header: 157 bytes, the pan map at 81 and no volume map.
inline constexpr std::size_t kGdmHeaderBytes = 157;
inline constexpr std::size_t kGdmPanMapAt = 81;

// A GDM 1.0 module whose pan map is `pans` (255 = unused channel); one pattern that plays a
// looped square wave from its first row on each used channel.
inline Bytes TinyGdm(const std::array<std::uint8_t, 32>& pans, std::string_view second_id = "GMFS") {
  Bytes gdm(kGdmHeaderBytes, 0);
  PutText(gdm, 0, "GDM\xFE");
  PutText(gdm, 4, "tiny gdm");
  PutText(gdm, 36, "tests");
  gdm[68] = 13;
  gdm[69] = 10;
  gdm[70] = 26;
  PutText(gdm, 71, second_id);
  gdm[75] = 1;  // format 1.0
  gdm[76] = 0;
  std::copy(pans.begin(), pans.end(), gdm.begin() + kGdmPanMapAt);
  gdm[113] = 64;   // master volume
  gdm[114] = 6;    // tempo
  gdm[115] = 125;  // bpm
  Put16Le(gdm, 116, 3);  // originally an S3M

  // Orders: one, pattern 0.
  Put32Le(gdm, 118, static_cast<unsigned>(gdm.size()));
  gdm[122] = 0;  // count less one
  gdm.push_back(0);

  // Pattern 0: a note with sample 1 on each used channel in row 0, then 63 empty rows.
  Bytes rows;
  for (std::size_t c = 0; c < 32; ++c) {
    if (pans[c] == 255) continue;
    rows.push_back(static_cast<std::uint8_t>(0x20 | c));
    rows.push_back(0x41);  // octave 4, note C
    rows.push_back(1);     // sample 1
  }
  rows.push_back(0);
  rows.insert(rows.end(), 63, 0);
  Put32Le(gdm, 123, static_cast<unsigned>(gdm.size()));
  gdm[127] = 0;
  const std::size_t pattern_at = gdm.size();
  gdm.resize(pattern_at + 2);
  Put16Le(gdm, pattern_at, static_cast<unsigned>(rows.size() + 2));
  gdm.insert(gdm.end(), rows.begin(), rows.end());

  // One sample header and its unsigned 8-bit data.
  constexpr unsigned kSampleBytes = 64;
  Put32Le(gdm, 128, static_cast<unsigned>(gdm.size()));
  gdm[136] = 0;
  const std::size_t sample_at = gdm.size();
  gdm.resize(sample_at + 62, 0);
  PutText(gdm, sample_at, "square");
  Put32Le(gdm, sample_at + 45, kSampleBytes);      // length
  Put32Le(gdm, sample_at + 49, 0);                 // loop begin
  Put32Le(gdm, sample_at + 53, kSampleBytes);      // loop end
  gdm[sample_at + 57] = 0x01 | 0x04;               // looped, volume given
  Put16Le(gdm, sample_at + 58, 8363);              // C4 rate
  gdm[sample_at + 60] = 64;                        // volume
  gdm[sample_at + 61] = 255;                       // no pan
  Put32Le(gdm, 132, static_cast<unsigned>(gdm.size()));
  for (unsigned i = 0; i < kSampleBytes; ++i) gdm.push_back(i % 16 < 8 ? 228 : 28);
  return gdm;
}

inline std::array<std::uint8_t, 32> Pans(std::initializer_list<std::uint8_t> first) {
  std::array<std::uint8_t, 32> pans;
  pans.fill(255);
  std::copy(first.begin(), first.end(), pans.begin());
  return pans;
}

}  // namespace sound_fixtures

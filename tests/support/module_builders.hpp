// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// GDM and S3M modules built from their fields: samples of every kind, notes with effects,
// data cut at the end of the file. For the kit's checks and as the fuzzers' seeds.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/module_fixtures.hpp"

namespace sound_fixtures {

struct SampleSpec {
  unsigned length = 64;  // in bytes
  unsigned loop_begin = 0;
  unsigned loop_end = 64;
  bool looped = true;
  bool sixteen_bit = false;
  unsigned c2spd = 8363;  // the rate of its middle C
};

struct Effect {
  std::uint8_t type = 0;
  std::uint8_t param = 0;
};

// A cell of pattern 0. The note is the formats' own: octave in the high nibble, C = 0.
struct Cell {
  std::uint8_t row = 0;
  std::uint8_t channel = 0;
  std::uint8_t note = 0x40;
  std::uint8_t sample = 1;  // 0: no note at all
  std::vector<Effect> effects;  // a GDM cell holds up to four, an S3M one the first
};

struct ModuleSpec {
  std::vector<std::uint8_t> pans = {0, 15, 15, 0};  // GDM pans; for S3M, left below 8
  std::uint8_t tempo = 6;
  std::uint8_t bpm = 125;
  std::vector<SampleSpec> samples = {SampleSpec{}};
  std::vector<Cell> cells;   // empty: C-4 of sample 1 in row 0 on every channel
  bool last_data_left_out = false;  // the file ends where the last sample's data would start
  std::vector<std::uint8_t> orders = {0};  // patterns; the file holds pattern 0 only
};

inline std::vector<Cell> CellsOf(const ModuleSpec& spec) {
  if (!spec.cells.empty()) return spec.cells;
  std::vector<Cell> cells;
  for (std::size_t c = 0; c < spec.pans.size(); ++c) cells.push_back({0, static_cast<std::uint8_t>(c), 0x40, 1, {}});
  return cells;
}

// A square wave, unsigned as both formats store it here.
inline void PutSampleData(Bytes& file, const SampleSpec& sample) {
  for (unsigned i = 0; i < sample.length; ++i)
    file.push_back(sample.sixteen_bit ? static_cast<std::uint8_t>(i % 32 < 16 ? 0xE0 : 0x20)
                                      : static_cast<std::uint8_t>(i % 16 < 8 ? 228 : 28));
}

inline Bytes BuildGdm(const ModuleSpec& spec) {
  Bytes gdm(kGdmHeaderBytes, 0);
  PutText(gdm, 0, "GDM\xFE");
  PutText(gdm, 4, "built gdm");
  gdm[68] = 13;
  gdm[69] = 10;
  gdm[70] = 26;
  PutText(gdm, 71, "GMFS");
  gdm[75] = 1;
  for (std::size_t c = 0; c < 32; ++c) gdm[kGdmPanMapAt + c] = c < spec.pans.size() ? spec.pans[c] : 255;
  gdm[113] = 64;
  gdm[114] = spec.tempo;
  gdm[115] = spec.bpm;
  Put16Le(gdm, 116, 3);
  Put32Le(gdm, 118, static_cast<unsigned>(gdm.size()));
  gdm[122] = static_cast<std::uint8_t>(spec.orders.size() - 1);
  gdm.insert(gdm.end(), spec.orders.begin(), spec.orders.end());

  Bytes rows;
  const std::vector<Cell> cells = CellsOf(spec);
  for (std::uint8_t row = 0; row < 64; ++row) {
    for (const Cell& cell : cells) {
      if (cell.row != row) continue;
      std::uint8_t what = cell.channel & 0x1F;
      if (cell.sample != 0) what |= 0x20;
      if (!cell.effects.empty()) what |= 0x40;
      rows.push_back(what);
      if (cell.sample != 0) {
        rows.push_back(static_cast<std::uint8_t>(cell.note + 1));  // GDM notes count from 1
        rows.push_back(cell.sample);
      }
      for (std::size_t e = 0; e < cell.effects.size(); ++e) {
        const bool more = e + 1 < cell.effects.size();
        rows.push_back(static_cast<std::uint8_t>((cell.effects[e].type & 0x1F) | (more ? 0x20 : 0) | ((e & 3) << 6)));
        if ((e & 3) != 3) rows.push_back(cell.effects[e].param);
      }
    }
    rows.push_back(0);
  }
  Put32Le(gdm, 123, static_cast<unsigned>(gdm.size()));
  const std::size_t pattern_at = gdm.size();
  gdm.resize(pattern_at + 2);
  Put16Le(gdm, pattern_at, static_cast<unsigned>(rows.size() + 2));
  gdm.insert(gdm.end(), rows.begin(), rows.end());

  Put32Le(gdm, 128, static_cast<unsigned>(gdm.size()));
  gdm[136] = static_cast<std::uint8_t>(spec.samples.size() - 1);
  for (std::size_t s = 0; s < spec.samples.size(); ++s) {
    const SampleSpec& sample = spec.samples[s];
    const std::size_t at = gdm.size();
    gdm.resize(at + 62, 0);
    PutText(gdm, at, "sample " + std::to_string(s + 1));
    Put32Le(gdm, at + 45, sample.length);
    Put32Le(gdm, at + 49, sample.loop_begin);
    Put32Le(gdm, at + 53, sample.loop_end);
    gdm[at + 57] = static_cast<std::uint8_t>((sample.looped ? 0x01 : 0) | (sample.sixteen_bit ? 0x02 : 0) | 0x04);
    Put16Le(gdm, at + 58, sample.c2spd);
    gdm[at + 60] = 64;
    gdm[at + 61] = 255;
  }
  Put32Le(gdm, 132, static_cast<unsigned>(gdm.size()));
  for (std::size_t s = 0; s < spec.samples.size(); ++s)
    if (!(spec.last_data_left_out && s + 1 == spec.samples.size())) PutSampleData(gdm, spec.samples[s]);
  return gdm;
}

inline void PadToParagraph(Bytes& bytes) { bytes.resize((bytes.size() + 15) / 16 * 16, 0); }

// A Scream Tracker 3.20 module, unsigned samples, stereo, no pan table.
inline Bytes BuildS3m(const ModuleSpec& spec, std::string_view title = "built s3m") {
  Bytes s3m(96, 0);
  PutText(s3m, 0, title.substr(0, 27));
  s3m[28] = 0x1A;
  s3m[29] = 16;  // module
  std::vector<std::uint8_t> orders = spec.orders;
  orders.push_back(255);  // the end mark
  if (orders.size() % 2 != 0) orders.push_back(255);  // even, as ST3 keeps them
  const auto instruments = static_cast<unsigned>(spec.samples.size());
  Put16Le(s3m, 32, static_cast<unsigned>(orders.size()));
  Put16Le(s3m, 34, instruments);
  Put16Le(s3m, 36, 1);
  Put16Le(s3m, 40, 0x1320);
  Put16Le(s3m, 42, 2);  // unsigned samples
  PutText(s3m, 44, "SCRM");
  s3m[48] = 64;
  s3m[49] = spec.tempo;
  s3m[50] = spec.bpm;
  s3m[51] = 0x80 | 0x30;  // stereo
  for (std::size_t c = 0; c < 32; ++c)
    s3m[64 + c] = c < spec.pans.size() ? static_cast<std::uint8_t>(spec.pans[c] < 8 ? c % 8 : 8 + c % 8) : 255;
  s3m.insert(s3m.end(), orders.begin(), orders.end());
  const std::size_t pointers_at = s3m.size();
  s3m.resize(pointers_at + 2 * (instruments + 1), 0);

  PadToParagraph(s3m);
  std::vector<std::size_t> headers;
  for (unsigned i = 0; i < instruments; ++i) {
    Put16Le(s3m, pointers_at + 2 * i, static_cast<unsigned>(s3m.size() / 16));
    headers.push_back(s3m.size());
    s3m.resize(s3m.size() + 80, 0);
  }

  PadToParagraph(s3m);
  Put16Le(s3m, pointers_at + 2 * instruments, static_cast<unsigned>(s3m.size() / 16));
  Bytes rows;
  const std::vector<Cell> cells = CellsOf(spec);
  for (std::uint8_t row = 0; row < 64; ++row) {
    for (const Cell& cell : cells) {
      if (cell.row != row) continue;
      std::uint8_t what = cell.channel & 0x1F;
      if (cell.sample != 0) what |= 0x20;
      if (!cell.effects.empty()) what |= 0x80;
      rows.push_back(what);
      if (cell.sample != 0) {
        rows.push_back(cell.note);
        rows.push_back(cell.sample);
      }
      if (!cell.effects.empty()) {
        rows.push_back(cell.effects.front().type);
        rows.push_back(cell.effects.front().param);
      }
    }
    rows.push_back(0);
  }
  const std::size_t pattern_at = s3m.size();
  s3m.resize(pattern_at + 2);
  Put16Le(s3m, pattern_at, static_cast<unsigned>(rows.size() + 2));
  s3m.insert(s3m.end(), rows.begin(), rows.end());

  for (unsigned i = 0; i < instruments; ++i) {
    const SampleSpec& sample = spec.samples[i];
    PadToParagraph(s3m);
    const std::size_t at = headers[i];
    s3m[at] = 1;  // sample
    Put16Le(s3m, at + 14, static_cast<unsigned>(s3m.size() / 16));
    const unsigned unit = sample.sixteen_bit ? 2 : 1;  // S3M counts samples, not bytes
    Put32Le(s3m, at + 16, sample.length / unit);
    Put32Le(s3m, at + 20, sample.loop_begin / unit);
    Put32Le(s3m, at + 24, sample.loop_end / unit);
    s3m[at + 28] = 64;
    s3m[at + 31] = static_cast<std::uint8_t>((sample.looped ? 1 : 0) | (sample.sixteen_bit ? 4 : 0));
    Put32Le(s3m, at + 32, sample.c2spd);
    PutText(s3m, at + 48, "sample " + std::to_string(i + 1));
    PutText(s3m, at + 76, "SCRS");
    if (!(spec.last_data_left_out && i + 1 == instruments)) PutSampleData(s3m, sample);
  }
  return s3m;
}

// The S3M the kit tests play: four channels, left, right, right, left.
inline Bytes TinyS3m(std::string_view title = "tiny tune") { return BuildS3m(ModuleSpec{}, title); }

// A note played above the top of the period table (the highest octave on a sample whose middle
// C is 65535 Hz) with the deepest vibrato: the vibrato swings the period below zero.
inline ModuleSpec VibratoAboveThePeriodTable() {
  ModuleSpec spec;
  spec.samples = {SampleSpec{64, 0, 64, true, false, 65535}};
  for (std::uint8_t row = 0; row < 4; ++row) spec.cells.push_back({row, 0, 0x7B, 1, {{0x04, 0xFF}}});
  return spec;
}

}  // namespace sound_fixtures

// SPDX-License-Identifier: GPL-2.0-or-later
// Writes seed modules for the GDM and S3M fuzzers into FOLDER/gdm and FOLDER/s3m: the sound
// tests' tiny modules, every sample kind (8 and 16 bits, looped or not, empty, data cut at
// the end of the file) and every effect of each format with its sub-effects.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/module_builders.hpp"
#include "support/module_fixtures.hpp"

namespace {

namespace sf = sound_fixtures;

bool Write(const std::filesystem::path& file, const sf::Bytes& bytes) {
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Close> out(std::fopen(file.c_str(), "wb"));
  return out && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
}

// Every sample kind, each played in row 0 with the invert loop (EF) and again in row 8.
sf::ModuleSpec AllSampleKinds() {
  sf::ModuleSpec spec;
  spec.samples = {
      {64, 0, 64, true, false},   {64, 8, 40, true, false}, {64, 0, 64, false, false},
      {128, 0, 128, true, true},  {128, 0, 0, false, true}, {0, 0, 0, true, false},
      {64, 16, 200, true, false}, {64, 0, 64, true, false},  // the last has no data in the file
  };
  spec.last_data_left_out = true;
  for (std::uint8_t s = 0; s < spec.samples.size(); ++s) {
    const auto channel = static_cast<std::uint8_t>(s % 4);
    spec.cells.push_back({static_cast<std::uint8_t>(s / 4), channel, 0x40, static_cast<std::uint8_t>(s + 1), {{0x0E, 0xF8}}});
    spec.cells.push_back({static_cast<std::uint8_t>(8 + s), channel, 0x52, static_cast<std::uint8_t>(s + 1), {}});
  }
  return spec;
}

// One effect a row, on notes of a looped and a 16-bit sample, across the four channels.
sf::ModuleSpec EveryEffect(const std::vector<sf::Effect>& effects, bool gdm) {
  sf::ModuleSpec spec;
  spec.samples = {{64, 0, 64, true, false}, {128, 0, 128, true, true}};
  std::uint8_t row = 0;
  for (const sf::Effect& effect : effects) {
    const auto at = static_cast<std::uint8_t>(row % 64);
    std::vector<sf::Effect> cell_effects = {effect};
    // A GDM cell holds more than one: the second effect channel keeps a volume slide going.
    if (gdm && row % 3 == 0) cell_effects.push_back({0x0A, 0x0F});
    spec.cells.push_back({at, static_cast<std::uint8_t>(row % 4), static_cast<std::uint8_t>(0x30 + row % 12),
                          static_cast<std::uint8_t>(1 + row % 2), cell_effects});
    ++row;
  }
  return spec;
}

std::vector<sf::Effect> GdmEffects() {
  std::vector<sf::Effect> effects;
  for (std::uint8_t type = 0x01; type <= 0x14; ++type)
    if (type != 0x0E) effects.push_back({type, 0x37});
  for (std::uint8_t sub = 0; sub < 16; ++sub) effects.push_back({0x0E, static_cast<std::uint8_t>(sub << 4 | 3)});
  effects.insert(effects.end(), {{0x0F, 0x00}, {0x0F, 0x01}, {0x0F, 0x1F}, {0x0C, 0x40}, {0x0B, 0x00},
                                 {0x0D, 0x10}, {0x1E, 0x01}, {0x1E, 0x85}, {0x1E, 0x30}, {0x1F, 0x20},
                                 {0x1F, 0xFF}, {0x1F, 0x10}, {0x15, 0x11}, {0x1D, 0x11}});
  return effects;
}

std::vector<sf::Effect> S3mEffects() {
  std::vector<sf::Effect> effects;
  for (std::uint8_t type = 1; type <= 26; ++type)
    if (type != 19) effects.push_back({type, 0x37});
  for (std::uint8_t sub = 0; sub < 16; ++sub) effects.push_back({19, static_cast<std::uint8_t>(sub << 4 | 3)});
  effects.insert(effects.end(), {{1, 0x00}, {1, 0x01}, {1, 0xFF}, {20, 0x10}, {20, 0x20}, {20, 0xFF},
                                 {24, 0xA4}, {24, 0xFF}, {15, 0xFF}, {17, 0x00}, {4, 0xF0}, {4, 0x0F}});
  return effects;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seed_modules FOLDER\n");
    return 2;
  }
  const std::filesystem::path gdm = std::filesystem::path(argv[1]) / "gdm";
  const std::filesystem::path s3m = std::filesystem::path(argv[1]) / "s3m";
  std::error_code error;
  std::filesystem::create_directories(gdm, error);
  std::filesystem::create_directories(s3m, error);
  using sf::Pans;
  sf::ModuleSpec slow;
  slow.tempo = 31;
  slow.bpm = 32;
  sf::ModuleSpec sixteen_bit;
  sixteen_bit.samples = {{256, 64, 256, true, true}};
  const bool ok = Write(gdm / "two-channels.gdm", sf::TinyGdm(Pans({0, 15}))) &&
                  Write(gdm / "gaps.gdm", sf::TinyGdm(Pans({255, 0, 255, 3}))) &&
                  Write(gdm / "surround.gdm", sf::TinyGdm(Pans({0, 15, 8, 8, 16}))) &&
                  Write(gdm / "no-channels.gdm", sf::TinyGdm(Pans({}))) &&
                  Write(gdm / "sample-kinds.gdm", sf::BuildGdm(AllSampleKinds())) &&
                  Write(gdm / "effects.gdm", sf::BuildGdm(EveryEffect(GdmEffects(), true))) &&
                  Write(gdm / "slow.gdm", sf::BuildGdm(slow)) &&
                  Write(gdm / "sixteen-bit.gdm", sf::BuildGdm(sixteen_bit)) &&
                  Write(gdm / "vibrato-above-the-table.gdm", sf::BuildGdm(sf::VibratoAboveThePeriodTable())) &&
                  Write(s3m / "tiny.s3m", sf::TinyS3m()) &&
                  Write(s3m / "sample-kinds.s3m", sf::BuildS3m(AllSampleKinds())) &&
                  Write(s3m / "effects.s3m", sf::BuildS3m(EveryEffect(S3mEffects(), false))) &&
                  Write(s3m / "slow.s3m", sf::BuildS3m(slow)) &&
                  Write(s3m / "sixteen-bit.s3m", sf::BuildS3m(sixteen_bit));
  if (!ok) std::perror(argv[1]);
  return ok ? 0 : 1;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// The tracker module the composer builds: samples, patterns of cells and the order list,
// in the terms of a GDM file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace compose {

inline constexpr int kRowsPerPattern = 64;
inline constexpr int kMaxChannels = 32;

// A GDM effect number (the low five bits of an effect byte) with its parameter.
struct Effect {
  std::uint8_t type = 0;
  std::uint8_t param = 0;
  friend bool operator==(const Effect&, const Effect&) = default;
};

namespace effect_type {
inline constexpr std::uint8_t kTonePortamento = 0x03;
inline constexpr std::uint8_t kVolumeSlide = 0x0A;
inline constexpr std::uint8_t kJump = 0x0B;
inline constexpr std::uint8_t kVolume = 0x0C;
inline constexpr std::uint8_t kBreak = 0x0D;
inline constexpr std::uint8_t kExtended = 0x0E;
inline constexpr std::uint8_t kSpeed = 0x0F;
inline constexpr std::uint8_t kRetrigger = 0x12;
inline constexpr std::uint8_t kGlobalVolume = 0x13;
inline constexpr std::uint8_t kTempo = 0x1F;
}  // namespace effect_type

// A pitch: octave 0..7 and semitone 0..11 (C = 0).
struct Pitch {
  int octave = 4;
  int semitone = 0;
  friend bool operator==(const Pitch&, const Pitch&) = default;
};

// One channel in one row. A GDM cell carries at most two effects: slot 0 holds the volume,
// slot 1 any other effect.
struct Cell {
  std::optional<Pitch> pitch;
  int instrument = 0;                 // 1-based; 0 = none
  std::optional<std::uint8_t> volume;  // 0..64, written as effect C in slot 0
  std::optional<Effect> effect;        // slot 1
  bool clash_intended = false;         // the score marked it: the clash check lets it be
  bool Empty() const { return !pitch && !volume && !effect; }
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Pattern {
  std::string name;
  std::vector<std::array<Cell, kMaxChannels>> rows =
      std::vector<std::array<Cell, kMaxChannels>>(kRowsPerPattern);
};

// 16-bit mono sample. A sustaining sample repeats from loop_start to its end; see README.md
// for why the samples are laid out so that a loop from 2 * loop_start is seamless too.
struct Sample {
  std::string name;
  std::vector<std::int16_t> pcm;
  std::optional<std::size_t> loop_start;  // in sample frames
  std::uint16_t c4_hz = 8363;              // playback rate of the note C-4
  std::uint8_t volume = 64;                // default volume 0..64
};

struct Channel {
  std::string name;
  std::uint8_t pan = 8;  // 0 = left .. 15 = right
};

struct Module {
  std::string title;
  std::string musician;
  std::uint8_t master_volume = 64;
  std::uint8_t speed = 6;
  std::uint8_t bpm = 125;
  std::vector<Channel> channels;
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
  std::vector<std::uint8_t> orders;
};

}  // namespace compose

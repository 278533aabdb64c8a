// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The demo's colour table from its defining rules: the sixteen text colours, two ramps, hue
// wheels and a white last register.
#include <array>
#include <cstdint>

#include "platform/vga/vga.hpp"

namespace display_testing {

using platform::vga::Dac;
using platform::vga::Rgb6;

inline constexpr std::array<std::uint8_t, 16> kGreyRamp = {0,  5,  8,  11, 14, 17, 20, 24,
                                                           28, 32, 36, 40, 45, 50, 56, 63};
inline constexpr std::array<std::uint8_t, 16> kBlueRamp = {0,  11, 14, 16, 19, 23, 25, 30,
                                                           33, 37, 42, 46, 51, 56, 61, 63};

// Position p (0..23) of the hue wheel W(lo; m1, m2, m3; hi).
inline Rgb6 Wheel(int p, std::uint8_t lo, std::uint8_t m1, std::uint8_t m2, std::uint8_t m3,
                  std::uint8_t hi) {
  const std::array<std::uint8_t, 5> level = {lo, m1, m2, m3, hi};
  // Six sixths of four steps each; in every sixth one component rises or falls through the levels.
  auto up = [&](int q) { return level[static_cast<std::size_t>(q)]; };
  const int sixth = p / 4;
  const int q = p % 4;
  switch (sixth) {
    case 0: return {up(q), lo, hi};      // blue -> magenta
    case 1: return {hi, lo, up(4 - q)};  // magenta -> red
    case 2: return {hi, up(q), lo};      // red -> yellow
    case 3: return {up(4 - q), hi, lo};  // yellow -> green
    case 4: return {lo, hi, up(q)};      // green -> cyan
    default: return {lo, up(4 - q), hi};  // cyan -> blue
  }
}

inline Dac DemoPaletteByFormula() {
  Dac dac{};
  const std::array<Rgb6, 16> text = {{{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}}};
  for (int k = 0; k < 16; ++k) {
    dac[k] = text[k];
    dac[16 + k] = {kGreyRamp[k], kGreyRamp[k], kGreyRamp[k]};
    dac[33 + k] = {kGreyRamp[k], kGreyRamp[k], kBlueRamp[k]};
  }
  dac[32] = {63, 63, 63};
  for (int p = 17; p <= 23; ++p) dac[49 + p - 17] = Wheel(p, 0, 16, 31, 47, 63);
  struct WheelLevels {
    int first;
    std::uint8_t lo, m1, m2, m3, hi;
  };
  for (const WheelLevels& w : {WheelLevels{56, 31, 39, 47, 55, 63}, WheelLevels{80, 45, 49, 54, 58, 63},
                               WheelLevels{104, 0, 7, 14, 21, 28}, WheelLevels{128, 14, 17, 21, 24, 28},
                               WheelLevels{152, 20, 22, 24, 26, 28}, WheelLevels{176, 0, 4, 8, 12, 16},
                               WheelLevels{200, 8, 10, 12, 14, 16}, WheelLevels{224, 11, 12, 13, 15, 16}})
    for (int p = 0; p < 24; ++p) dac[w.first + p] = Wheel(p, w.lo, w.m1, w.m2, w.m3, w.hi);
  // 248..254 stay black.
  dac[255] = {63, 63, 63};
  return dac;
}

}  // namespace display_testing

// SPDX-License-Identifier: GPL-2.0-or-later
// GDM modules through the kit: both GDM IDs stay in place, everything else is the input's.
#include <cstddef>
#include <cstdint>

#include "module_mix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kId[] = {'G', 'D', 'M', 0xFE};
  static constexpr std::uint8_t kSecondId[] = {'G', 'M', 'F', 'S'};
  static constexpr fuzz::Signature kSignatures[] = {{0, kId}, {71, kSecondId}};
  fuzz::LoadAndMix({data, size}, kSignatures);
  return 0;
}

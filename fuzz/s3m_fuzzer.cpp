// SPDX-License-Identifier: GPL-2.0-or-later
// S3M modules through the kit: the module type and "SCRM" stay in place, everything else is
// the input's.
#include <cstddef>
#include <cstdint>

#include "module_mix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kType[] = {16};
  static constexpr std::uint8_t kId[] = {'S', 'C', 'R', 'M'};
  static constexpr fuzz::Signature kSignatures[] = {{29, kType}, {44, kId}};
  fuzz::LoadAndMix({data, size}, kSignatures);
  return 0;
}

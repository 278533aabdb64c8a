// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One fuzz input as the kit takes a module: loaded through LoadModule as ReadModule loads it,
// then, if it loaded, mixed for several seconds on an 8-bit mono and a 16-bit stereo card,
// long enough to reach the effects of its later rows.
#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// The file's own signature bytes; the fuzzer puts them over the input so that its mutations
// go into the rest of the module.
struct Signature {
  std::size_t offset;
  std::span<const std::uint8_t> bytes;
};

void LoadAndMix(std::span<const std::uint8_t> input, std::span<const Signature> signatures);

}  // namespace fuzz

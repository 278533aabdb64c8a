// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The random generator behind RANDOMIZE/RND. A re-seed mixes the value into the state, so two
// re-seeds with the same time of day still lead to different numbers.
#include <cstdint>

namespace platform {

class Random {
 public:
  void Reseed(std::int64_t value);
  float NextFraction();  // in [0, 1)

 private:
  std::uint64_t state_ = 0x5EED5EED5EED5EEDull;
};

}  // namespace platform

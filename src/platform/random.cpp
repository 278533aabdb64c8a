// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/random.hpp"

namespace platform {

namespace {

// splitmix64: a full-period mix with good spread for small seeds.
std::uint64_t Mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::Reseed(std::int64_t value) {
  state_ ^= static_cast<std::uint64_t>(value) * 0xD6E8FEB86659FD93ull;
  Mix(state_);
}

float Random::NextFraction() {
  // 24 bits, so the float is exact and strictly below 1.
  return static_cast<float>(Mix(state_) >> 40) / 16777216.0f;
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The DOS memory pool of the program. On DOS the demo shrinks its pool so that the sound kit can
// take its driver's memory from the system; here both come from the host's heap, so the pool only
// answers the two questions the demo asks and changes nothing.
#include <cstdint>

namespace platform {

class MemoryPool {
 public:
  std::int32_t LargestFreeBlock() const { return kNominalFreeBytes; }
  // Changing the pool size by `delta_bytes`; returns the new size, which nobody needs.
  std::int32_t Resize(std::int32_t delta_bytes) const { return kNominalFreeBytes + delta_bytes; }

 private:
  static constexpr std::int32_t kNominalFreeBytes = 400'000;
};

}  // namespace platform

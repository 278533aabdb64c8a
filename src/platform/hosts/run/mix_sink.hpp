// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a host hands the mix it played, for --wav and the videos; the window's audio thread
// calls it, so what is behind it locks.
#include <cstdint>
#include <span>

namespace platform::hosts {

class MixSink {
 public:
  virtual ~MixSink() = default;
  virtual void Write(std::span<const std::int16_t> interleaved) = 0;
};

}  // namespace platform::hosts

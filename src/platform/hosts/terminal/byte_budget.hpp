// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A token bucket for what goes to the terminal: bytes build up at a steady rate to at most a
// burst's worth, and a picture goes out only when they cover it, so a slow link keeps up.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::hosts::terminal {

class ByteBudget {
 public:
  ByteBudget(std::int64_t bytes_per_second, std::int64_t burst_bytes)
      : rate_(bytes_per_second), burst_(burst_bytes * kNs), tokens_(burst_) {}

  // Whether `bytes` may go out at `now_ns` (virtual time): what has built up covers them, or
  // the bucket is full, so that a picture larger than a burst is not held back for ever.
  bool Affords(std::size_t bytes, std::int64_t now_ns) {
    Fill(now_ns);
    return tokens_ >= std::min(static_cast<std::int64_t>(bytes) * kNs, burst_);
  }
  // Takes what was sent; text is never held back, so the bucket may run below empty.
  void Spend(std::size_t bytes) { tokens_ -= static_cast<std::int64_t>(bytes) * kNs; }

 private:
  static constexpr std::int64_t kNs = 1'000'000'000;  // tokens are nanobytes: no rounding
  void Fill(std::int64_t now_ns) {
    if (now_ns <= last_ns_) return;
    // A minute of build-up fills any bucket this host uses and keeps the product in range.
    tokens_ = std::min(burst_, tokens_ + rate_ * std::min(now_ns - last_ns_, 60 * kNs));
    last_ns_ = now_ns;
  }

  std::int64_t rate_;
  std::int64_t burst_;
  std::int64_t tokens_;  // full at the start
  std::int64_t last_ns_ = 0;
};

}  // namespace platform::hosts::terminal

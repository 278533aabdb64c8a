// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Real-time pacing for the hosts that show the PC as it runs: virtual time goes no faster than
// wall time, and a host that falls far behind (a suspended process, a slow frame) carries on
// from where it is at normal speed instead of rushing to catch up.
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform::hosts {

class WallPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::nanoseconds kLargestLag = std::chrono::milliseconds(250);

  // How long to wait until the moment `virtual_ns` of the run is due; zero when it is due.
  std::chrono::nanoseconds Ahead(std::int64_t virtual_ns, Clock::time_point now = Clock::now()) {
    const std::chrono::nanoseconds virtual_time(virtual_ns);
    if (!wall_at_zero_) wall_at_zero_ = now - virtual_time;
    const std::chrono::nanoseconds ahead = virtual_time - (now - *wall_at_zero_);
    if (ahead < -kLargestLag) {
      wall_at_zero_ = now - virtual_time;
      return {};
    }
    return ahead > std::chrono::nanoseconds::zero() ? ahead : std::chrono::nanoseconds::zero();
  }
  // The wall time of virtual time 0, once the first moment was paced.
  std::optional<Clock::time_point> wall_at_zero() const { return wall_at_zero_; }

 private:
  std::optional<Clock::time_point> wall_at_zero_;
};

}  // namespace platform::hosts

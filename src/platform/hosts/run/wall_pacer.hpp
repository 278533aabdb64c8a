// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Real-time pacing for the faces that show the PC as it runs: virtual time goes no faster than
// wall time times the speed asked for, and a face that falls far behind (a suspended process, a
// slow frame) carries on from where it is instead of rushing to catch up.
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
    if (!anchor_) anchor_ = Anchor{now, virtual_ns};
    const auto due = anchor_->wall + WallSpan(virtual_ns - anchor_->virtual_ns);
    const std::chrono::nanoseconds ahead = due - now;
    if (ahead < -kLargestLag) {
      anchor_ = Anchor{now, virtual_ns};
      return {};
    }
    return ahead > std::chrono::nanoseconds::zero() ? ahead : std::chrono::nanoseconds::zero();
  }
  // From the next moment on, virtual time runs at `speed` times wall time (0: not at all, a
  // pause), counted from that moment.
  void SetSpeed(double speed) {
    speed_ = speed;
    anchor_.reset();
  }
  // The wall time of virtual time 0 at this speed, once the first moment was paced.
  std::optional<Clock::time_point> wall_at_zero() const {
    if (!anchor_) return std::nullopt;
    return anchor_->wall - WallSpan(anchor_->virtual_ns);
  }

 private:
  struct Anchor {
    Clock::time_point wall;
    std::int64_t virtual_ns;
  };
  std::chrono::nanoseconds WallSpan(std::int64_t virtual_ns) const {
    return std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(virtual_ns) / speed_));
  }

  std::optional<Anchor> anchor_;
  double speed_ = 1.0;
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures no more often than the display shows them. The PC retraces 70 times a second; on a
// 60 Hz display a seventh of those pictures would be sent and never seen, at the full cost of
// a frame for the host and the display server. A skipped retrace loses nothing: the next
// picture shows every change since the last one. Captures take every retrace regardless.
#include <cstdint>

#include "platform/clock.hpp"

namespace platform::hosts {

class PresentGate {
 public:
  // What a display that does not tell its rate (Xvfb, some drivers) is taken to be.
  static constexpr int kAssumedRefreshHz = 60;

  explicit PresentGate(int refresh_hz = 0) { SetRefreshRate(refresh_hz); }
  void SetRefreshRate(int refresh_hz) { SetInterval(IntervalOf(refresh_hz)); }
  void SetInterval(std::int64_t interval_ns) { interval_ns_ = interval_ns; }
  static constexpr std::int64_t IntervalOf(int refresh_hz) {
    return kNsPerSecond / (refresh_hz > 0 ? refresh_hz : kAssumedRefreshHz);
  }

  // Whether a picture goes out at virtual moment `now_ns`; counts it as sent when it does.
  bool Due(std::int64_t now_ns) {
    // A little slack, so that a display as fast as the retraces skips none for their jitter.
    if (sent_any_ && now_ns < next_ns_ - interval_ns_ / 8) return false;
    const bool on_schedule = sent_any_ && now_ns - next_ns_ < interval_ns_;
    next_ns_ = (on_schedule ? next_ns_ : now_ns) + interval_ns_;
    sent_any_ = true;
    return true;
  }

 private:
  std::int64_t interval_ns_ = 0;
  // A flag beside the moment rather than std::optional: GCC's sanitizer builds warn, wrongly,
  // that an optional's value may be read uninitialised here.
  bool sent_any_ = false;
  std::int64_t next_ns_ = 0;  // when the next picture is due, once one was sent
};

}  // namespace platform::hosts

#include "platform/clock.hpp"

#include <cmath>

namespace platform {

std::int64_t VirtualClock::TimeOfDayTicks() const {
  const double seconds = start_tod_s_ + now_seconds();
  const auto ticks = static_cast<std::int64_t>(std::floor(seconds * kTimerHz));
  const auto ticks_per_day = static_cast<std::int64_t>(kSecondsPerDay * kTimerHz);
  return ticks % ticks_per_day;  // the BIOS count wraps at midnight
}

std::int64_t VirtualClock::AfterTicks(std::int64_t from_ns, std::int64_t ticks) {
  return from_ns + static_cast<std::int64_t>(std::ceil(static_cast<double>(ticks) * kNsPerSecond / kTimerHz));
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/clock.hpp"

#include <cmath>
#include <cstdio>

namespace platform {

std::int64_t VirtualClock::TimeOfDayTicks() const {
  const double seconds = start_tod_s_ + now_seconds();
  const auto ticks = static_cast<std::int64_t>(std::floor(seconds * kTimerHz));
  // The BIOS count wraps to 0 at 0x1800B0, a moment short of a full day of ticks.
  constexpr std::int64_t kTicksPerDay = 0x1800B0;
  return ticks % kTicksPerDay;
}

std::int64_t VirtualClock::AfterTicks(std::int64_t from_ns, std::int64_t ticks) {
  return from_ns + static_cast<std::int64_t>(std::ceil(static_cast<double>(ticks) * kNsPerSecond / kTimerHz));
}

std::string SecondsText(std::int64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ns) / kNsPerSecond);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

}  // namespace platform

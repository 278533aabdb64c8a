// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc.hpp"

#include <algorithm>

namespace platform {

namespace {
// Moves the PC's time forward one retrace at a time: each stop sets the clock, types the script's
// due keys, updates the key-wait watch and then calls the host. WaitTicks goes through Advance, so
// retraces inside a wait still reach the host. Each retrace time is computed from its index rather
// than by adding a rounded period, so rounding errors do not add up.
constexpr std::int64_t RetraceTime(std::int64_t index) { return index * kNsPerSecond / kRetraceHz; }
}  // namespace

Pc::Pc(Host& host, std::filesystem::path data_folder, KeyScript script, double start_time_of_day_s)
    : host_(host),
      script_(std::move(script)),
      disk_(std::move(data_folder)),
      next_retrace_ns_(RetraceTime(retrace_index_)) {
  clock_.SetStartTimeOfDay(start_time_of_day_s);
  script_.Deliver(0, keyboard_);
}

void Pc::AdvanceThroughRetraces(std::int64_t target) {
  while (next_retrace_ns_ <= target) {
    // The schedule moves on before the host runs, so a host that throws ProgramExit (or
    // advances the clock itself) never sees the same retrace twice.
    const std::int64_t retrace_ns = next_retrace_ns_;
    next_retrace_ns_ = RetraceTime(++retrace_index_);
    clock_.AdvanceTo(retrace_ns);
    script_.Deliver(retrace_ns, keyboard_);
    WatchForKeyWait(retrace_ns);
    host_.Retrace(*this);
  }
  clock_.AdvanceTo(target);
  script_.Deliver(target, keyboard_);
}

void Pc::WatchForKeyWait(std::int64_t now_ns) {
  const bool asked_in_vain = keyboard_.empty_takes() != seen_empty_takes_ && keyboard_.empty();
  const bool no_key_came = keyboard_.presses() == seen_presses_;
  if (!asked_in_vain || !no_key_came || !script_.finished()) {
    waiting_since_ns_.reset();
  } else if (!waiting_since_ns_) {
    // Dated from the previous retrace, because the failed Take came somewhere after it.
    waiting_since_ns_ = last_retrace_ns_;
  }
  seen_empty_takes_ = keyboard_.empty_takes();
  seen_presses_ = keyboard_.presses();
  last_retrace_ns_ = now_ns;
}

void Pc::WaitTicks(std::int64_t ticks) {
  const std::int64_t until = VirtualClock::AfterTicks(clock_.now_ns(), ticks);
  const std::uint64_t presses = keyboard_.presses();
  while (clock_.now_ns() < until && keyboard_.presses() == presses) {
    // Goes no further than the next retrace, so a key that arrives there can end the wait early.
    const std::int64_t step = std::min(until, next_retrace_ns_) - clock_.now_ns();
    Advance(step);
  }
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Virtual time. The demo paces itself with counted busy loops; here every spin iteration and
// every display-service call costs virtual time instead of host CPU, priced for the machine
// class the user said they have. See README.md in this folder.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The columns of the cost table, named as the set-up dialogue names the classes.
enum class MachineClass { slow, i486, P60, fast };

// "slow", "486", "P60", "fast", as the set-up dialogue names them.
constexpr std::string_view MachineName(MachineClass machine) {
  switch (machine) {
    case MachineClass::slow: return "slow";
    case MachineClass::i486: return "486";
    case MachineClass::P60: return "P60";
    case MachineClass::fast: return "fast";
  }
  return "";
}

struct CostTable {
  std::int64_t spin_iteration_ns;
  std::int64_t service_call_ns;
};

// The one table of costs.
constexpr CostTable CostsOf(MachineClass machine) {
  switch (machine) {
    case MachineClass::slow: return {800, 80'000};
    case MachineClass::i486: return {400, 40'000};
    case MachineClass::P60: return {200, 20'000};
    case MachineClass::fast: return {100, 10'000};
  }
  return {200, 20'000};
}

inline constexpr double kTimerHz = 1193182.0 / 65536.0;  // the PC timer, 18.2065 Hz
inline constexpr std::int64_t kRetraceHz = 70;
inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;
inline constexpr std::int64_t kSecondsPerDay = 86'400;
// The latest virtual moment the command line and key scripts may name, about 31 years: far
// inside the 292 years after which nanoseconds no longer fit in 64 bits.
inline constexpr double kLatestMomentSeconds = 1e9;
inline constexpr const char* kLatestMomentText = "1000000000";

// A moment of virtual time the way a user writes seconds in messages: "20", "2.5", "0.01".
std::string SecondsText(std::int64_t ns);

class VirtualClock {
 public:
  std::int64_t now_ns() const { return now_ns_; }
  double now_seconds() const { return static_cast<double>(now_ns_) / kNsPerSecond; }
  void AdvanceTo(std::int64_t ns) {
    if (ns > now_ns_) now_ns_ = ns;
  }

  MachineClass machine() const { return machine_; }
  void SetMachine(MachineClass machine) { machine_ = machine; }
  std::int64_t SpinCost(std::int64_t iterations) const {
    return iterations * CostsOf(machine_).spin_iteration_ns;
  }
  std::int64_t ServiceCost(std::int64_t calls) const {
    return calls * CostsOf(machine_).service_call_ns;
  }

  // Time of day: the start time plus virtual time, in whole timer ticks since midnight.
  void SetStartTimeOfDay(double seconds_after_midnight) { start_tod_s_ = seconds_after_midnight; }
  std::int64_t TimeOfDayTicks() const;

  // Virtual time at which `ticks` timer ticks have passed since `from_ns`.
  static std::int64_t AfterTicks(std::int64_t from_ns, std::int64_t ticks);

 private:
  std::int64_t now_ns_ = 0;
  MachineClass machine_ = MachineClass::P60;
  double start_tod_s_ = 0.0;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --stop-after: every host asks at each retrace, and the run ends there with status 3.
#include <cstdint>
#include <optional>

#include "platform/program_exit.hpp"

namespace platform::hosts {

class RunLimit {
 public:
  explicit RunLimit(std::optional<std::int64_t> stop_after_ns) : stop_after_ns_(stop_after_ns) {}

  // Throws ProgramExit{kExitStopAfter} once virtual time has reached the limit.
  void Check(std::int64_t now_ns) const {
    if (stop_after_ns_ && now_ns >= *stop_after_ns_) throw ProgramExit{kExitStopAfter};
  }

 private:
  std::optional<std::int64_t> stop_after_ns_;
};

}  // namespace platform::hosts

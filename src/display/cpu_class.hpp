// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The speed class the user gave for their computer. Every busy-wait is chosen by it, and the
// virtual clock prices the machine by it.
#include <string_view>

namespace display {

enum class CpuClass { slow, i486, P60, fast };

constexpr std::string_view CpuClassText(CpuClass cpu) {
  switch (cpu) {
    case CpuClass::slow: return "slow";
    case CpuClass::i486: return "486";
    case CpuClass::P60: return "P60";
    case CpuClass::fast: return "fast";
  }
  return "P60";
}

}  // namespace display

// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstddef>
#include <cstdint>
#include <vector>

#include "credits/credits.hpp"

namespace credits {

namespace {

constexpr std::int16_t kStartLevel = 20;
constexpr std::int16_t kFullLevel = 63;
constexpr std::int16_t kLastGlowRegister = 39;  // register 40 is never lit

void GlowPacing(display::Display& screen, display::CpuClass cpu) {
  switch (cpu) {
    case display::CpuClass::P60:
    case display::CpuClass::fast:
      screen.SpinDelay(999);
      break;
    case display::CpuClass::i486:
    case display::CpuClass::slow:
      screen.SpinDelay(99);
      break;
  }
}

}  // namespace

void GlowInText(display::Display& screen, display::CpuClass cpu, std::string_view text) {
  const auto L = static_cast<std::int16_t>(text.size());
  if (L == 0) return;  // nothing to light, and no last level to wait for
  std::vector<std::int16_t> GlowLevels(static_cast<std::size_t>(L) + 1);  // entries 1..L

  // Initial ramp: 19, 18, ... 1, then 0 from entry 20 on.
  std::int16_t v = kStartLevel;
  std::int16_t i = 1;
  for (std::int16_t n = 1; n <= L; ++n) {
    --v;
    if (v < 0) v = 0;
    GlowLevels[static_cast<std::size_t>(i)] = v;
    ++i;
  }

  // i wraps after L and j after 39, so each register takes whatever level i points at.
  std::int16_t j = static_cast<std::int16_t>(L + 1);
  i = 1;
  display::Flag done = display::Flag::no;
  do {
    v = GlowLevels[static_cast<std::size_t>(i)];
    screen.WritePaletteRegister(j, v, v, v);
    ++v;
    if (v >= kFullLevel) v = kFullLevel;
    GlowLevels[static_cast<std::size_t>(i)] = v;
    ++i;
    if (i > L) i = 1;
    GlowPacing(screen, cpu);
    done = GlowLevels[static_cast<std::size_t>(L)] >= kFullLevel ? display::Flag::ok
                                                                 : display::Flag::no;
    ++j;
    if (j >= kLastGlowRegister + 1) j = 1;
  } while (done == display::Flag::no);
}

}  // namespace credits

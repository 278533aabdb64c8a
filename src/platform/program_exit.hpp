// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Ending the program from deep inside it: thrown, caught by app/program.cpp (or a test), never
// exit(), so every resource on the way is released.
namespace platform {

struct ProgramExit {
  int status = 0;
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitPlatformFailure = 1;
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitStopAfter = 3;
inline constexpr int kExitKeysRanOut = 4;

}  // namespace platform

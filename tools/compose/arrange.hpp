// SPDX-License-Identifier: GPL-2.0-or-later
// Lays a score's parts out on pattern rows and builds the order list.
#pragma once

#include <vector>

#include "module.hpp"
#include "score.hpp"

namespace compose {

// The module without its samples' data: patterns, orders, channels and settings. The
// instruments are numbered from 1 in the order the score declares them. When the score has
// a restart order, the last row of the final pattern jumps back to it.
Module Arrange(const Score& score);

}  // namespace compose

// SPDX-License-Identifier: GPL-2.0-or-later
// Instrument synthesis: every sound of the tune is made here from oscillators and
// seeded noise, so the same score always gives the same bytes.
#pragma once

#include "module.hpp"
#include "score.hpp"

namespace compose {

// Throws ComposeError for an unknown kind or parameter.
Sample Synthesize(const InstrumentDef& instrument);

}  // namespace compose

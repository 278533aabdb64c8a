// SPDX-License-Identifier: GPL-2.0-or-later
// The platform knowing the demo.
#include "display/display.hpp"

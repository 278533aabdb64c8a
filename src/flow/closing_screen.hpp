// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The message box on the 80-column text screen that ends the demo.
#include <string_view>

#include "display/display.hpp"

namespace flow {

// Contact addresses of the closing box; each fits in 23 characters.
inline constexpr std::string_view kSlowestContact = "quillo3@example.org";
inline constexpr std::string_view kFastestContact = "quillo3.nf@example.org";

void DrawClosingScreen(display::Display& screen);

}  // namespace flow

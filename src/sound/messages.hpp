// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The lines printed when the sound kit cannot be brought up, word for word.
#include <cstdint>
#include <string>

namespace sound {

// A blank and the digits for zero or more, a minus sign and the digits below zero.
std::string NumberForm(int value);

std::string DriverMessage(std::int16_t result);  // for an OpenCardDriver result
std::string ModuleMessage(std::int16_t status);  // for a ReadModule status

}  // namespace sound

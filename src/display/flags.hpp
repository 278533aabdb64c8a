// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The demo's text flags. They hold only these values: "no"/"ok" for progress and requests,
// "yes"/"no" for whether the sound is off.
namespace display {

enum class Flag { no, ok };
enum class YesNo { no, yes };

}  // namespace display

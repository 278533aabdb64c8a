// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's sharp scaler lives with the adapter, where the video captures use it too.
#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

using vga::ColumnSpan;
using vga::Extent;
using vga::WholeMultiple;
using vga::kWeightOne;
using vga::RowChanges;
using vga::SharpScaler;
using vga::SharpTaps;
using vga::Tap;
using vga::XrgbImage;

}  // namespace platform::hosts

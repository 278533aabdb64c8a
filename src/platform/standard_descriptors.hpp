// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Descriptors 0, 1 and 2 belong to standard input, output and error. When the program is
// started with one of them closed, the next file it opened would take that number, and a
// message meant for standard error would be written into it (the tune, the X connection).

namespace platform {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed. Run it first thing.
void FillStandardDescriptors();

}  // namespace platform

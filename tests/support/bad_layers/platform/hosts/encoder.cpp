// SPDX-License-Identifier: GPL-2.0-or-later
// A host that encodes video itself: FFmpeg belongs to the captures.
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>

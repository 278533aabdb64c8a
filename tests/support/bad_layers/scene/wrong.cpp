// SPDX-License-Identifier: GPL-2.0-or-later
// A scene file that knows too much: the checker must refuse every one of these lines.
#include <unistd.h>
#include <SDL.h>
#include "sound/sound.hpp"
#include "platform/hosts/sdl/window_face.hpp"
#include "../display/display.hpp"

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libxmp's header, the one way the kit includes it. Built with emscripten, xmp.h includes
// <emscripten.h> inside extern "C", where that header's C++ templates are refused; included
// first, its guard makes the second inclusion empty.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <xmp.h>

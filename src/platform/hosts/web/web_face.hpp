// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page: the PC on a canvas, its music through an AudioWorklet, the page's keys, and the
// run paced by the page's animation frames. emscripten stays inside this folder.
#include <memory>

#include "platform/hosts/face.hpp"

namespace platform::hosts {

// The page's face.
std::unique_ptr<Face> OpenPageFace();
// The face nobody watches, in the page: every few milliseconds of work it hands the worker a
// moment, so that a run flat out still takes the page's messages.
std::unique_ptr<Face> OpenYieldingHeadlessFace();

}  // namespace platform::hosts

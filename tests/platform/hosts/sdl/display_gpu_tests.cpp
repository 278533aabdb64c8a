// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the window is drawn through OpenGL, told from the display's facts alone: an X server
// without DRI (Xvfb, Xvnc), a remote one, a machine without a GPU device or an environment
// asking Mesa for software drawing all go the CPU's way, with no OpenGL loaded.
#include "platform/hosts/sdl/display_gpu.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::hosts::sdl::DisplayFacts;
using platform::hosts::sdl::OffersGpu;

struct GpuCase {
  const char* what;
  DisplayFacts facts;
  bool gpu;
};

TEST(OffersGpu, FollowsTheDisplaysFacts) {
  const std::vector<GpuCase> cases = {
      {"a local X server with DRI and a GPU", {"x11", true, true, true, false}, true},
      {"an X server without DRI, as Xvfb", {"x11", false, true, true, false}, false},
      {"a remote X server", {"x11", true, false, true, false}, false},
      {"no GPU device this user may open", {"x11", true, true, false, false}, false},
      {"LIBGL_ALWAYS_SOFTWARE", {"x11", true, true, true, true}, false},
      {"Wayland with a GPU", {"wayland", false, false, true, false}, true},
      {"Wayland without one", {"wayland", false, false, false, false}, false},
      {"another driver, whose renderer is asked", {"kmsdrm", false, false, false, false}, true},
      {"another driver, software asked", {"kmsdrm", false, false, true, true}, false},
  };
  for (const GpuCase& c : cases) EXPECT_EQ(OffersGpu(c.facts), c.gpu) << c.what;
}

}  // namespace

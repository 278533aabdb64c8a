// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The face nobody watches (--headless): no window, no speaker, no waiting. Virtual time runs
// as fast as the CPU allows and the run is the same every time.
#include "platform/hosts/face.hpp"

namespace platform::hosts {

class HeadlessFace : public Face {
 public:
  bool watched() const override;
  std::int64_t present_interval_ns() const override;
  void Present(const Screen& screen, bool whole) override;
  FaceInput Poll() override;
  void Wait(std::int64_t ns) override;
  void ShowMessage(std::string_view text) override;
};

}  // namespace platform::hosts

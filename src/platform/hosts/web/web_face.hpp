// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page: the PC on a canvas, its music through an AudioWorklet, the page's keys, and the
// run paced by the page's animation frames. emscripten stays inside this folder.
#include <memory>

#include "platform/hosts/face.hpp"
#include "platform/hosts/headless/headless_face.hpp"

namespace platform::hosts {

class WebFace final : public Face {
 public:
  struct Page;
  WebFace();
  ~WebFace() override;
  WebFace(const WebFace&) = delete;
  WebFace& operator=(const WebFace&) = delete;

  bool wants_image() const override { return true; }
  std::int64_t present_interval_ns() const override;
  void Present(const Screen& screen, bool whole) override;
  FaceInput Poll() override;
  // Waits for the canvas's animation frames until the time has passed.
  void Wait(std::int64_t ns) override;
  void ShowMessage(std::string_view text) override;
  void Saved(const std::string& file) override;
  Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) override;
  // Leaves the final screen on the canvas as a frame the page can enlarge again.
  void Leave(const vga::Vga& vga) override;

 private:
  std::unique_ptr<Page> page_;
};

// The face nobody watches, in the page: every few milliseconds of work it hands the worker a
// moment, so that a run flat out still takes the page's messages.
class YieldingHeadlessFace final : public HeadlessFace {
 public:
  void Breathe() override;

 private:
  double last_yield_ms_ = 0;
  unsigned retraces_ = 0;
};

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window: 4:3, titled "Silver Lagoon", sharp at any size, the default audio device, and
// the host keys (Alt+Enter, Ctrl+F5, Ctrl+F7, Ctrl+C, the close button). SDL stays inside
// this folder and the audio one.
#include <memory>

#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"

namespace platform::hosts {

struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0 = the largest multiple of 640x480 fitting the desktop, up to 2
};

class WindowFace final : public Face {
 public:
  // Fails when there is no display to open a window on. `reporter` hears of a --scale that
  // does not fit.
  static Result<std::unique_ptr<WindowFace>> Open(const WindowOptions& options, Reporter& reporter);
  struct Window;  // everything SDL, made by Open
  explicit WindowFace(std::unique_ptr<Window> window);
  ~WindowFace() override;
  WindowFace(const WindowFace&) = delete;
  WindowFace& operator=(const WindowFace&) = delete;

  bool wants_image() const override { return true; }
  std::int64_t present_interval_ns() const override;
  void Present(const Screen& screen, bool whole) override;
  FaceInput Poll() override;
  void Wait(std::int64_t ns) override;
  void WaitForInput(std::int64_t ns) override;
  void ShowMessage(std::string_view text) override;
  void ShowRecording(bool recording) override;
  void ToggleFullscreen() override;
  Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) override;
  bool keeps_final_screen() const override { return true; }

 private:
  std::unique_ptr<Window> window_;
};

}  // namespace platform::hosts

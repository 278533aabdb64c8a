// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window host: a 4:3 window titled "Silver Lagoon", the default audio device, and wall-clock
// pacing (it sleeps while virtual time is ahead). SDL stays inside this folder.
#include <memory>

#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/hosts/host_options.hpp"

namespace platform::hosts {

class SdlHost final : public Host {
 public:
  // Fails when there is no display to open a window on, or a capture file cannot be opened.
  static Result<std::unique_ptr<SdlHost>> Open(const HostOptions& options, Reporter& reporter);
  struct Window;  // everything SDL, made by Open
  explicit SdlHost(std::unique_ptr<Window> window);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Takes captures; when the display is due a picture, sleeps until wall time has caught up,
  // takes keys (throws ProgramExit on the close button or Ctrl+C) and shows the frame.
  void Retrace(Pc& pc) override;
  // Keeps the final screen up until a key or the close button, unless the run was cut short.
  void Finish(const Pc& pc, int status) override;
  std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) override;

 private:
  std::unique_ptr<Window> window_;
};

}  // namespace platform::hosts

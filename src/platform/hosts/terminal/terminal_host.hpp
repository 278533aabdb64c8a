// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The terminal host: the PC's screen in a terminal (text cells in colour, graphics as half
// blocks or sixel or kitty pictures), raw keys, sound through SDL's audio device when one
// opens, wall-clock pacing as in the window. The terminal is put back as it was on every way
// out.
#include <memory>
#include <optional>

#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/hosts/host_options.hpp"

namespace platform::hosts {

class TerminalHost final : public Host {
 public:
  // Why this process cannot run in its terminal (standard output is none, or TERM=dumb);
  // nullopt when it can.
  static std::optional<Failure> Unusable();
  // Fails as Unusable() says, or when a capture file cannot be opened.
  static Result<std::unique_ptr<TerminalHost>> Open(const HostOptions& options, Reporter& reporter);
  struct Screen;  // everything terminal, made by Open
  explicit TerminalHost(std::unique_ptr<Screen> screen);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes keys (throws ProgramExit{130} on Ctrl+C), captures, draws at most 35 frames a second
  // and sleeps until wall time has caught up.
  void Retrace(Pc& pc) override;
  // Puts the terminal back and prints the final text screen into it.
  void Finish(const Pc& pc, int status) override;
  std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) override;

 private:
  std::unique_ptr<Screen> screen_;
};

}  // namespace platform::hosts

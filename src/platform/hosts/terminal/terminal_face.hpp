// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The terminal: the PC's screen as text cells in colour, graphics as half blocks or sixel or
// kitty pictures, raw keys, the default audio device when one opens. The terminal is put back
// as it was on every way out.
#include <memory>
#include <optional>

#include "platform/failure.hpp"
#include "platform/hosts/face.hpp"

namespace platform::hosts {

class TerminalFace final : public Face {
 public:
  // Why this process cannot run in its terminal (standard output is none, or TERM=dumb);
  // nullopt when it can.
  static std::optional<Failure> Unusable();
  // Fails as Unusable() says. The terminal is taken over at the first present, after the run
  // has set up its signal handling, which the terminal's own handlers pass signals on to.
  static Result<std::unique_ptr<TerminalFace>> Open();
  struct Terminal;  // everything terminal, made by Open
  explicit TerminalFace(std::unique_ptr<Terminal> terminal);
  ~TerminalFace() override;
  TerminalFace(const TerminalFace&) = delete;
  TerminalFace& operator=(const TerminalFace&) = delete;

  // At most 35 pictures a second: a terminal over a slow link takes no more.
  std::int64_t present_interval_ns() const override;
  void Present(const Screen& screen, bool whole) override;
  FaceInput Poll() override;
  void Wait(std::int64_t ns) override;
  void WaitForInput(std::int64_t ns) override;
  void ShowMessage(std::string_view text) override;
  Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) override;
  // Puts the terminal back; the final screen is then printed into it.
  void Leave(const vga::Vga& vga) override;

 private:
  std::unique_ptr<Terminal> terminal_;
};

}  // namespace platform::hosts

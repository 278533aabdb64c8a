// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/final_screen.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/capture/text_dump.hpp"

namespace platform::hosts {

void PrintFinalScreen(const vga::Vga& vga) {
  if (vga.mode() != vga::VideoMode::Text) return;
  const std::string text = capture::TerminalText(vga, isatty(STDOUT_FILENO) == 1);
  // Written by its length, not as a C string, and flushed at once so that it leaves stdio's buffer
  // before anything else writes to the descriptor.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace platform::hosts

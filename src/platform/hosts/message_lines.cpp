// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/message_lines.hpp"

namespace platform::hosts {

// Splits at newlines, then wraps each piece at its last fitting blank; an empty line still yields
// one empty entry.
std::vector<std::string> MessageLines(std::string_view text, std::size_t columns) {
  std::vector<std::string> lines;
  if (columns == 0) return lines;
  while (!text.empty()) {
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    do {
      std::size_t cut = line.size();
      if (cut > columns) {
        // The search includes position columns itself: "hello world" at 5 columns cuts at the
        // blank, giving "hello" and "world".
        cut = line.rfind(' ', columns);
        if (cut == std::string_view::npos || cut == 0) cut = columns;
      }
      lines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    } while (!line.empty());
  }
  return lines;
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The typewriter: the message typed one character at a time on text row 1, with a turned
// reflection of each typed character under the bottom rule.
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "display/flags.hpp"
#include "display/glyphs.hpp"

namespace scene {

struct TypewriterState {
  std::vector<std::string> MessageLines;  // entries 1..LineCount; entry 0 unused
  std::int16_t LineCount = 0;
  std::int16_t CurrentLine = 1;
  std::int16_t TypedLength = 1;
  std::int16_t TextColumn = 1;
  std::int16_t ReflectX = 0;
  display::Flag TypingHalted = display::Flag::no;
  display::Flag LineComplete = display::Flag::no;
};

void ReadMessageLines(display::Display& screen, TypewriterState& typewriter);
void TypewriterStep(display::Display& screen, TypewriterState& typewriter,
                    const display::GlyphFont& glyphs);
void EraseTypedLine(display::Display& screen, TypewriterState& typewriter,
                    const display::GlyphFont& glyphs);

}  // namespace scene

#include "scene/typewriter.hpp"

// STUB
namespace scene {
void ReadMessageLines(display::Display&, TypewriterState&) {}
void TypewriterStep(display::Display&, TypewriterState&, const display::GlyphFont&) {}
void EraseTypedLine(display::Display&, TypewriterState&, const display::GlyphFont&) {}
}  // namespace scene

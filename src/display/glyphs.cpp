#include "display/glyphs.hpp"

// STUB
namespace display {
const Image* GlyphFont::Find(char) const { return nullptr; }
void RotateGlyphBox(Display&) {}
void CaptureGlyphs(Display&, GlyphFont&) {}
}  // namespace display

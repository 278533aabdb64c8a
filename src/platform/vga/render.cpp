#include "platform/vga/render.hpp"

namespace platform::vga {

void Render(const Vga&, RgbFrame& frame) { frame = {}; }  // STUB

}  // namespace platform::vga

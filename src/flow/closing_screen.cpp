#include "flow/closing_screen.hpp"

// STUB
namespace flow {
void DrawClosingScreen(display::Display&) {}
}  // namespace flow

#include "scene/backdrop.hpp"

// STUB
namespace scene {
void DrawUpperWaveBand(display::Display&) {}
void DrawLowerWaveBand(display::Display&) {}
void DrawTopRule(display::Display&) {}
void DrawBottomRule(display::Display&) {}
}  // namespace scene

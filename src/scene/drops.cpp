#include "scene/drops.hpp"

// STUB
namespace scene {
void SeedDrops(display::Display&, DropTables&) {}
void DropStep(display::Display&, DropTables&) {}
void RespawnDrop(display::Display&, DropTables&) {}
}  // namespace scene

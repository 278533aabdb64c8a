#include "display/palette.hpp"

// STUB
namespace display {
void FadeTextColours(Display&, CpuClass) {}
void BlackOutPalette(Display&) {}
void ReadDemoPalette(Display&, PaletteTable&) {}
void ApplyDemoPalette(Display&, const PaletteTable&) {}
void FadeStep(Display&, CpuClass, Flag& FadeDone) { FadeDone = Flag::ok; }
}  // namespace display

#include "credits/credits.hpp"

// STUB
namespace credits {
void RunCredits(display::Display&, display::CpuClass, display::Flag&) {}
void BlackOutCreditColours(display::Display&) {}
void PrintInPositionColours(display::Display&, std::string_view, float, float) {}
void GlowInText(display::Display&, display::CpuClass, std::string_view) {}
}  // namespace credits

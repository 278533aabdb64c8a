#include "display/display.hpp"

// STUB: replaced by the real services.
namespace display {

Display::Display(platform::Pc& pc) : pc_(pc) {}
void Display::SetTextScreen() {}
void Display::SetGraphicsScreen() {}
void Display::ClearScreen() {}
void Display::SetColour(std::int16_t) {}
void Display::SetColour(std::int16_t, std::int16_t) {}
void Display::MoveCursor(std::int16_t, std::int16_t) {}
void Display::PrintText(std::string_view, LineEnd) {}
void Display::PlotPixel(std::int16_t, std::int16_t, std::int16_t) {}
std::int16_t Display::ReadPixel(std::int16_t, std::int16_t) { return -1; }
void Display::DrawLine(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void Display::FillBox(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
Image Display::CaptureBlock(std::int16_t, std::int16_t, std::int16_t, std::int16_t) { return {}; }
void Display::DrawBlock(std::int16_t, std::int16_t, const Image&, BlockAction) {}
void Display::WritePaletteRegister(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
PaletteColour Display::ReadPaletteRegister(std::int16_t) { return {}; }
std::string Display::PollKey() { return {}; }
void Display::Pause(std::int16_t) {}
void Display::SeedRandomFromClock() {}
float Display::RandomFraction() { return 0; }
void Display::SpinDelay(std::int32_t) {}
void Display::SetCpuClass(CpuClass) {}
std::string Display::ReadDataItem() { return data_.Next(); }
void Display::Scroll() {}
void Display::PutCharacter(std::uint8_t) {}

}  // namespace display

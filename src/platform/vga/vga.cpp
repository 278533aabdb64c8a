// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/vga.hpp"

#include <atomic>

namespace platform::vga {

namespace {

// A 24-colour hue wheel of the default palette: blue -> magenta -> red -> yellow -> green -> cyan.
void FillHueWheel(Dac& dac, int first, std::uint8_t lo, std::uint8_t m1, std::uint8_t m2,
                  std::uint8_t m3, std::uint8_t hi) {
  // Each step moves one component by one level, and the last entry is one step from the first,
  // which closes the wheel.
  const std::array<Rgb6, 24> wheel = {{
      {lo, lo, hi}, {m1, lo, hi}, {m2, lo, hi}, {m3, lo, hi}, {hi, lo, hi}, {hi, lo, m3},
      {hi, lo, m2}, {hi, lo, m1}, {hi, lo, lo}, {hi, m1, lo}, {hi, m2, lo}, {hi, m3, lo},
      {hi, hi, lo}, {m3, hi, lo}, {m2, hi, lo}, {m1, hi, lo}, {lo, hi, lo}, {lo, hi, m1},
      {lo, hi, m2}, {lo, hi, m3}, {lo, hi, hi}, {lo, m3, hi}, {lo, m2, hi}, {lo, m1, hi},
  }};
  for (int i = 0; i < 24; ++i) dac[first + i] = wheel[i];
}

// EGA colour `i` (0..63) from its rgbRGB bits.
Rgb6 EgaColour(int i) {
  // The high bit adds 42 and the low bit 21, so both give 63. Colour 20 has bits 2 and 4 set: red
  // 42, green 21, blue 0, the brown of text colour 6.
  auto component = [i](int high_bit, int low_bit) {
    return static_cast<std::uint8_t>(42 * ((i >> high_bit) & 1) + 21 * ((i >> low_bit) & 1));
  };
  return {component(2, 5), component(1, 4), component(0, 3)};
}

Dac MakeGraphicsPalette() {
  Dac dac{};
  // The 16 text colours, as the attribute map shows them.
  for (int i = 0; i < 16; ++i) dac[i] = EgaColour(kTextAttributeMap[i]);
  constexpr std::array<std::uint8_t, 16> kGrey = {0,  5,  8,  11, 14, 17, 20, 24,
                                                  28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGrey[i], kGrey[i], kGrey[i]};
  // Nine wheels of 24 fill registers 32..247: three peak levels, 63, 28 and 16, each with three
  // rising floors that make the colours paler.
  FillHueWheel(dac, 32, 0, 16, 31, 47, 63);
  FillHueWheel(dac, 56, 31, 39, 47, 55, 63);
  FillHueWheel(dac, 80, 45, 49, 54, 58, 63);
  FillHueWheel(dac, 104, 0, 7, 14, 21, 28);
  FillHueWheel(dac, 128, 14, 17, 21, 24, 28);
  FillHueWheel(dac, 152, 20, 22, 24, 26, 28);
  FillHueWheel(dac, 176, 0, 4, 8, 12, 16);
  FillHueWheel(dac, 200, 8, 10, 12, 14, 16);
  FillHueWheel(dac, 224, 11, 12, 13, 15, 16);
  return dac;  // 248..255 stay black
}

Dac MakeTextPalette() {
  Dac dac{};
  for (int i = 0; i < 64; ++i) dac[i] = EgaColour(i);
  return dac;
}

}  // namespace

const Dac& DefaultGraphicsPalette() {
  // Built on the first call and kept, so the returned reference stays valid; C++ makes this
  // initialisation safe between threads.
  static const Dac palette = MakeGraphicsPalette();
  return palette;
}

const Dac& DefaultTextPalette() {
  static const Dac palette = MakeTextPalette();
  return palette;
}

std::uint64_t ScreenId::Next() {
  static std::atomic<std::uint64_t> next{0};
  // Only uniqueness matters, not order against other memory, so relaxed is enough: the atomic add
  // still gives each caller a different number.
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Vga::MarkAllRows() {
  for (std::uint32_t& mark : row_marks_) ++mark;
}

Vga::Vga() {
  text_.fill(TextCell{});
  dac_ = DefaultTextPalette();
}

// Both memories are cleared whichever mode is chosen, even when it is the current one. The DAC
// port indexes and component counters are left as they were.
void Vga::SetMode(VideoMode mode) {
  mode_ = mode;
  text_.fill(TextCell{});
  pixels_.fill(0);
  // fill() bypasses the accessors that move the marks, so without this a reader comparing them
  // would miss the clearing.
  MarkAllRows();
  dac_ = mode == VideoMode::Text ? DefaultTextPalette() : DefaultGraphicsPalette();
}

void Vga::OutPort(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kDacReadIndexPort:
      read_index_ = value;
      // Setting an index restarts at red, dropping a triple left half done.
      read_component_ = 0;
      break;
    case kDacWriteIndexPort:
      write_index_ = value;
      write_component_ = 0;
      break;
    case kDacDataPort: {
      // Each component goes straight into the register, so a colour is partly changed until its
      // third write.
      Rgb6& reg = dac_[write_index_];
      const auto v = static_cast<std::uint8_t>(value & 0x3F);
      if (write_component_ == 0) reg.r = v;
      if (write_component_ == 1) reg.g = v;
      if (write_component_ == 2) reg.b = v;
      if (++write_component_ == 3) {
        write_component_ = 0;
        // The 8-bit index wraps from 255 to 0; 768 data writes from index 0 load the whole palette
        // and end back at register 0.
        ++write_index_;
      }
      break;
    }
    default:
      break;
  }
}

std::uint8_t Vga::InPort(std::uint16_t port) {
  if (port != kDacDataPort) return 0xFF;
  // Reading has its own index and component, so it does not disturb a write in progress.
  const Rgb6& reg = dac_[read_index_];
  const std::uint8_t v = read_component_ == 0 ? reg.r : read_component_ == 1 ? reg.g : reg.b;
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return v;
}

}  // namespace platform::vga

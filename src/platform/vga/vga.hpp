// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The VGA adapter: text cells, 320x200 graphics memory and the DAC with its three ports.
// It stores what a program wrote; the BIOS-like behaviour (printing, scrolling) lives in the
// display services above it.
#include <array>
#include <cstdint>
#include <span>

namespace platform::vga {

enum class VideoMode { Text, Graphics };

struct Rgb6 {  // one DAC register, each component 0..63
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

struct TextCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;  // background * 16 + foreground
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kGraphicsTextColumns = 40;

inline constexpr std::uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

using Dac = std::array<Rgb6, 256>;
using TextMemory = std::array<TextCell, kTextColumns * kTextRows>;
using GraphicsMemory = std::array<std::uint8_t, kGraphicsWidth * kGraphicsHeight>;

// Which graphics rows may have been written since a reader last looked: each write moves its
// row's mark on. Marks mean something only within one screen, named by Vga::screen_id().
using RowMarks = std::array<std::uint32_t, kGraphicsHeight>;

// Names a screen for the process's whole life: a Vga made, or copied into, is a new screen.
class ScreenId {
 public:
  ScreenId() : value_(Next()) {}
  ScreenId(const ScreenId&) : ScreenId() {}
  ScreenId& operator=(const ScreenId&) {
    value_ = Next();
    return *this;
  }
  std::uint64_t value() const { return value_; }

 private:
  static std::uint64_t Next();
  std::uint64_t value_;
};

// The text attribute controller: text colour 0..15 -> DAC register.
inline constexpr std::array<std::uint8_t, 16> kTextAttributeMap = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                   56, 57, 58, 59, 60, 61, 62, 63};

const Dac& DefaultGraphicsPalette();  // the standard VGA 256-colour palette
const Dac& DefaultTextPalette();      // the 64 EGA colours in registers 0..63, the rest black

class Vga {
 public:
  Vga();  // power-on: text mode, blank grey-on-black screen

  // Switches mode: clears that mode's memory and reloads its default palette.
  void SetMode(VideoMode mode);
  VideoMode mode() const { return mode_; }

  TextMemory& text() { return text_; }
  const TextMemory& text() const { return text_; }
  TextCell& cell(int row, int column) { return text_[row * kTextColumns + column]; }  // 0-based
  const TextCell& cell(int row, int column) const { return text_[row * kTextColumns + column]; }

  GraphicsMemory& pixels() {
    MarkAllRows();
    return pixels_;
  }
  const GraphicsMemory& pixels() const { return pixels_; }
  std::uint8_t& pixel(int x, int y) {
    ++row_marks_[static_cast<std::size_t>(y)];
    return pixels_[y * kGraphicsWidth + x];
  }
  std::uint8_t pixel(int x, int y) const { return pixels_[y * kGraphicsWidth + x]; }

  std::uint64_t screen_id() const { return screen_id_.value(); }
  const RowMarks& row_marks() const { return row_marks_; }

  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }

  // DAC ports 0x3C7 (read index), 0x3C8 (write index) and 0x3C9 (data, r g b in turn, the
  // index moving on after b). Other ports are ignored; only the low 6 bits of data are kept.
  void OutPort(std::uint16_t port, std::uint8_t value);
  std::uint8_t InPort(std::uint16_t port);

 private:
  void MarkAllRows();

  VideoMode mode_ = VideoMode::Text;
  TextMemory text_{};
  GraphicsMemory pixels_{};
  RowMarks row_marks_{};
  ScreenId screen_id_;
  Dac dac_{};
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
};

}  // namespace platform::vga

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The display and input services: every other part of the demo reaches the screen, the palette,
// the keyboard, the clock and the data table only through these operations. Each call costs the
// virtual time of one display-service call (per pixel, register, character, block or poll).
#include <cstdint>
#include <string>
#include <string_view>

#include "display/cpu_class.hpp"
#include "display/data_table.hpp"
#include "display/image.hpp"
#include "platform/disk.hpp"
#include "platform/failure.hpp"
#include "platform/pc.hpp"

namespace display {

struct PaletteColour {
  std::int16_t r = 0, g = 0, b = 0;
  friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

enum class LineEnd { no, yes };

class Display {
 public:
  explicit Display(platform::Pc& pc);

  // Screens.
  void SetTextScreen();      // 80x25, default palette, cleared, cursor home
  void SetGraphicsScreen();  // 320x200x256, cleared to 0, default palette
  void ClearScreen();        // palette kept; cursor home
  void SetColour(std::int16_t foreground);
  void SetColour(std::int16_t foreground, std::int16_t background);
  void MoveCursor(std::int16_t row, std::int16_t column);  // 1-based
  void PrintText(std::string_view text, LineEnd line_end);

  // Pixels; off-screen points are ignored, ReadPixel gives -1 there.
  void PlotPixel(std::int16_t x, std::int16_t y, std::int16_t colour);
  std::int16_t ReadPixel(std::int16_t x, std::int16_t y);
  void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour);
  void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour);
  Image CaptureBlock(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void DrawBlock(std::int16_t x, std::int16_t y, const Image& image, BlockAction action);

  // Palette registers, through the DAC ports.
  void WritePaletteRegister(std::int16_t index, std::int16_t r, std::int16_t g, std::int16_t b);
  PaletteColour ReadPaletteRegister(std::int16_t index);

  // Keyboard and clock.
  std::string PollKey();  // "" none, one character, or "\0" + scan code for an extended key
  void Pause(std::int16_t seconds);
  void SeedRandomFromClock();
  float RandomFraction();
  void SpinDelay(std::int32_t iterations);  // an empty counted loop
  void SetCpuClass(CpuClass cpu);           // prices the machine's time

  // The program's data table, strictly in order.
  std::string ReadDataItem();

  // The program's memory pool: its largest free block, and changing its size (the new size).
  std::int32_t LargestFreeBlock();
  std::int32_t ResizeMemoryPool(std::int32_t delta_bytes);

  // `name` in the data folder for raw byte access: read and write where the file allows, reading
  // only when it allows no more, created empty when missing. Open until the program ends.
  platform::Result<platform::FileHandle> OpenBinaryFile(std::string_view name);

 private:
  bool IsTextScreen() const;
  int Columns() const;  // 80 on the text screen, 40 on the graphics screen
  std::uint8_t Attribute() const;
  platform::vga::TextCell BlankCell() const;
  void NewLine();
  void Scroll();
  void PutCharacter(std::uint8_t code);
  bool Plot(int x, int y, std::int16_t colour);
  platform::Pc& pc_;
  DataTableReader data_;
  int cursor_row_ = 0;  // 0-based
  int cursor_column_ = 0;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
};

}  // namespace display

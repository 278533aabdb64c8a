// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/display.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/vga/fonts.hpp"

namespace display {

namespace {

namespace vga = platform::vga;

constexpr int kRows = vga::kTextRows;
constexpr int kCellSize = 8;  // graphics-mode text cells are 8x8 pixels

bool OnScreen(int x, int y) {
  return x >= 0 && x < vga::kGraphicsWidth && y >= 0 && y < vga::kGraphicsHeight;
}

platform::MachineClass MachineOf(CpuClass cpu) {
  switch (cpu) {
    case CpuClass::slow: return platform::MachineClass::slow;
    case CpuClass::i486: return platform::MachineClass::i486;
    case CpuClass::P60: return platform::MachineClass::P60;
    case CpuClass::fast: return platform::MachineClass::fast;
  }
  return platform::MachineClass::P60;
}

}  // namespace

Display::Display(platform::Pc& pc) : pc_(pc) {}

bool Display::IsTextScreen() const { return pc_.vga().mode() == vga::VideoMode::Text; }

int Display::Columns() const { return IsTextScreen() ? vga::kTextColumns : vga::kGraphicsTextColumns; }

// Background goes in bits 4 to 6 and foreground in bits 0 to 3: black on grey (0, 7) gives 7 * 16
// + 0 = 112. Masking the background to 3 bits keeps bit 7, the VGA blink bit, clear.
std::uint8_t Display::Attribute() const {
  return static_cast<std::uint8_t>((background_ & 7) * 16 + (foreground_ & 15));
}

// Blanks take the current background under grey, so a cleared screen keeps the background the
// last colour change chose (black right after SetTextScreen, which the closing box relies on).
vga::TextCell Display::BlankCell() const {
  return {' ', static_cast<std::uint8_t>((background_ & 7) * 16 + 7)};
}

void Display::SetTextScreen() {
  pc_.ServiceCalls();
  pc_.vga().SetMode(vga::VideoMode::Text);
  cursor_row_ = 0;
  cursor_column_ = 0;
  foreground_ = 7;
  background_ = 0;
}

// Unlike SetTextScreen this keeps both colours, so text printed next appears in the last
// foreground set.
void Display::SetGraphicsScreen() {
  pc_.ServiceCalls();
  pc_.vga().SetMode(vga::VideoMode::Graphics);
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void Display::ClearScreen() {
  pc_.ServiceCalls();
  if (IsTextScreen()) {
    pc_.vga().text().fill(BlankCell());
  } else {
    pc_.vga().pixels().fill(0);
  }
  cursor_row_ = 0;
  cursor_column_ = 0;
}

// The background stays as it was. The whole byte is kept because graphics text uses it as a
// palette index, while Attribute cuts it to 4 bits: colour 45 draws index 45 on the graphics
// screen but 13 on the text screen.
void Display::SetColour(std::int16_t foreground) { foreground_ = static_cast<std::uint8_t>(foreground); }

void Display::SetColour(std::int16_t foreground, std::int16_t background) {
  foreground_ = static_cast<std::uint8_t>(foreground);
  background_ = static_cast<std::uint8_t>(background);
}

// Takes 1-based positions and pulls those out of range to the nearest edge: column 60 becomes 40
// on the graphics screen, stored as 39. The limit depends on the mode, so set the screen first.
void Display::MoveCursor(std::int16_t row, std::int16_t column) {
  cursor_row_ = std::clamp<int>(row, 1, kRows) - 1;
  cursor_column_ = std::clamp<int>(column, 1, Columns()) - 1;
}

// Codes go to the screen as they are, so a line feed inside the text would be drawn as a
// character; only LineEnd::yes ends the line, even after an empty text.
void Display::PrintText(std::string_view text, LineEnd line_end) {
  for (const char ch : text) PutCharacter(static_cast<std::uint8_t>(ch));
  if (line_end == LineEnd::yes) NewLine();
}

// The cursor may stand one past the last column; the next character wraps first, so a full
// row followed by a line end moves down one row, not two.
void Display::PutCharacter(std::uint8_t code) {
  pc_.ServiceCalls();
  if (cursor_column_ >= Columns()) NewLine();
  if (IsTextScreen()) {
    pc_.vga().cell(cursor_row_, cursor_column_) = {code, Attribute()};
  } else {
    const auto glyph = vga::fonts::Glyph8x8(code);
    const int left = cursor_column_ * kCellSize;
    const int top = cursor_row_ * kCellSize;
    for (int r = 0; r < kCellSize; ++r) {
      for (int s = 0; s < kCellSize; ++s) {
        // Bit 7 is the leftmost pixel. Clear bits write 0 instead of being skipped, so a new
        // character fully replaces the old one in its cell.
        const bool set = (glyph[r] & (0x80 >> s)) != 0;
        pc_.vga().pixel(left + s, top + r) = set ? foreground_ : std::uint8_t{0};
      }
    }
  }
  ++cursor_column_;
}

void Display::NewLine() {
  cursor_column_ = 0;
  if (cursor_row_ == kRows - 1) {
    Scroll();
  } else {
    ++cursor_row_;
  }
}

void Display::Scroll() {
  if (IsTextScreen()) {
    auto& text = pc_.vga().text();
    // The destination starts before the source, so a forward copy is valid on these overlapping
    // ranges; the last row is blanked only afterwards, or its text would be lost.
    std::copy(text.begin() + vga::kTextColumns, text.end(), text.begin());
    std::fill(text.end() - vga::kTextColumns, text.end(), BlankCell());
  } else {
    auto& pixels = pc_.vga().pixels();
    constexpr int kCellRowBytes = kCellSize * vga::kGraphicsWidth;
    std::copy(pixels.begin() + kCellRowBytes, pixels.end(), pixels.begin());
    std::fill(pixels.end() - kCellRowBytes, pixels.end(), std::uint8_t{0});
  }
}

// Plots without charging; the callers charge per pixel touched.
bool Display::Plot(int x, int y, std::int16_t colour) {
  if (!OnScreen(x, y)) return false;
  // Narrowed to a byte, so the -1 that ReadPixel gives off the screen would be stored as 255.
  pc_.vga().pixel(x, y) = static_cast<std::uint8_t>(colour);
  return true;
}

void Display::PlotPixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  pc_.ServiceCalls();
  Plot(x, y, colour);
}

std::int16_t Display::ReadPixel(std::int16_t x, std::int16_t y) {
  pc_.ServiceCalls();
  if (!OnScreen(x, y)) return -1;
  return std::as_const(pc_.vga()).pixel(x, y);  // a read: the row stays unwritten
}

void Display::DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                       std::int16_t colour) {
  // Bresenham over every point of the line; only the points on the screen are plotted.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1;
  const int step_y = y1 < y2 ? 1 : -1;
  // dy is negative, so error weighs x steps against y steps, and both may happen in one pass. From
  // (0,0) to (3,1), dx is 3, dy -1 and error 2: twice = 4 moves x only, then 2 moves x and y, then
  // 6 moves x only, giving (0,0), (1,0), (2,1), (3,1).
  int error = dx + dy;
  int x = x1;
  int y = y1;
  std::int64_t touched = 0;
  while (true) {
    if (Plot(x, y, colour)) ++touched;
    // Tested after plotting, so both ends are drawn and a line of zero length is one point.
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
  pc_.ServiceCalls(touched);
}

void Display::FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      std::int16_t colour) {
  // Corners may come in either order. Clipping first keeps the loops on the screen; a box wholly
  // outside leaves an empty range, as x 330 to 340 gives left 330 and right 319.
  const int left = std::max<int>(std::min(x1, x2), 0);
  const int right = std::min<int>(std::max(x1, x2), vga::kGraphicsWidth - 1);
  const int top = std::max<int>(std::min(y1, y2), 0);
  const int bottom = std::min<int>(std::max(y1, y2), vga::kGraphicsHeight - 1);
  std::int64_t touched = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      Plot(x, y, colour);
      ++touched;
    }
  }
  pc_.ServiceCalls(touched);
}

// Points off the screen are captured as 0.
Image Display::CaptureBlock(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  pc_.ServiceCalls();
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  Image image;
  // Both corners belong to the block: x 8 to 15 is 8 wide, y 7 to 16 is 10 high.
  image.width = static_cast<std::int16_t>(std::abs(x2 - x1) + 1);
  image.height = static_cast<std::int16_t>(std::abs(y2 - y1) + 1);
  image.indices.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = top; y < top + image.height; ++y) {
    for (int x = left; x < left + image.width; ++x)
      image.indices.push_back(OnScreen(x, y) ? pc_.vga().pixel(x, y) : std::uint8_t{0});
  }
  return image;
}

void Display::DrawBlock(std::int16_t x, std::int16_t y, const Image& image, BlockAction action) {
  pc_.ServiceCalls();
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const int px = x + column;
      const int py = y + row;
      // Skips single points, not the block, so an image partly off the screen keeps its visible
      // part in place.
      if (!OnScreen(px, py)) continue;
      std::uint8_t& pixel = pc_.vga().pixel(px, py);
      const std::uint8_t index = image.at(column, row);
      // Drawing the same image twice with Xor restores the pixels beneath, provided nothing else
      // changed them in between.
      pixel = action == BlockAction::Replace ? index : static_cast<std::uint8_t>(pixel ^ index);
    }
  }
}

void Display::WritePaletteRegister(std::int16_t index, std::int16_t r, std::int16_t g, std::int16_t b) {
  pc_.ServiceCalls();
  auto& card = pc_.vga();
  card.OutPort(vga::kDacReadIndexPort, static_cast<std::uint8_t>(index));
  // The write index goes last because it puts the DAC in write mode; the next three data writes
  // are then taken as red, green and blue of this register.
  card.OutPort(vga::kDacWriteIndexPort, static_cast<std::uint8_t>(index));
  card.OutPort(vga::kDacDataPort, static_cast<std::uint8_t>(r));
  card.OutPort(vga::kDacDataPort, static_cast<std::uint8_t>(g));
  card.OutPort(vga::kDacDataPort, static_cast<std::uint8_t>(b));
}

PaletteColour Display::ReadPaletteRegister(std::int16_t index) {
  pc_.ServiceCalls();
  auto& card = pc_.vga();
  card.OutPort(vga::kDacReadIndexPort, static_cast<std::uint8_t>(index));
  PaletteColour colour;
  colour.r = card.InPort(vga::kDacDataPort);
  colour.g = card.InPort(vga::kDacDataPort);
  colour.b = card.InPort(vga::kDacDataPort);
  return colour;
}

std::string Display::PollKey() {
  pc_.ServiceCalls();
  const std::optional<platform::Key> key = pc_.keyboard().Take();
  if (!key) return {};
  // Two characters with a leading zero mark an extended key; compare by length or character, since
  // a plain C string literal would end at the zero.
  if (key->ascii == 0) return std::string{'\0', static_cast<char>(key->scan)};
  return std::string(1, static_cast<char>(key->ascii));
}

// Counts 18 ticks a second where the PC timer gives about 18.2, so Pause(2) asks for 36 ticks,
// slightly under two seconds.
void Display::Pause(std::int16_t seconds) { pc_.WaitTicks(18 * std::int64_t{seconds}); }

void Display::SeedRandomFromClock() { pc_.random().Reseed(pc_.TimeOfDayTicks()); }

float Display::RandomFraction() { return pc_.random().NextFraction(); }

void Display::SpinDelay(std::int32_t iterations) { pc_.Spin(iterations); }

void Display::SetCpuClass(CpuClass cpu) { pc_.SetMachine(MachineOf(cpu)); }

std::string Display::ReadDataItem() { return data_.Next(); }

std::int32_t Display::LargestFreeBlock() { return pc_.memory_pool().LargestFreeBlock(); }

std::int32_t Display::ResizeMemoryPool(std::int32_t delta_bytes) {
  return pc_.memory_pool().Resize(delta_bytes);
}

platform::Result<platform::FileHandle> Display::OpenBinaryFile(std::string_view name) {
  platform::Disk& disk = pc_.disk();
  platform::Result<platform::FileHandle> file = disk.Open(name, platform::FileAccess::ReadWrite);
  if (file) return file;
  const int refusal = file.failure().system_error;
  // Only a missing file is created; for other refusals Create is not tried. A failure to create is
  // returned as it is.
  if (refusal == ENOENT) return disk.Create(name);
  // Refused writing, not the file: reading alone may still be allowed.
  if (refusal == EACCES || refusal == EROFS || refusal == EPERM) {
    if (auto read_only = disk.Open(name, platform::FileAccess::Read)) return read_only;
  }
  // The read-write attempt says why the file could be neither opened nor created.
  return file;
}

}  // namespace display

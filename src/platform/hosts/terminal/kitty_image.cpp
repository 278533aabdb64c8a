// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/kitty_image.hpp"

#include <string_view>
#include <vector>

#include "platform/capture/png_writer.hpp"
#include "platform/hosts/terminal/base64.hpp"

namespace platform::hosts::terminal {

namespace {

constexpr std::string_view kImageId = "i=1";
constexpr std::size_t kChunkBytes = 4096;  // the most a command may carry


}  // namespace

Result<std::string> KittyImage(const vga::GraphicsMemory& pixels, const vga::Dac& dac,
                               const CellRect& rect) {
  Result<std::vector<std::uint8_t>> png = capture::IndexedPngBytes(pixels, dac);
  if (!png) return Failure{"cannot make the picture for the terminal: " + png.failure().reason};
  const std::string base64 = Base64(*png);
  const std::string_view payload(base64);

  std::string out =
      "\x1b[" + std::to_string(rect.top + 1) + ";" + std::to_string(rect.left + 1) + "H";
  // a=T: transmit and place; f=100: PNG; C=1: the cursor stays; q=2: no answers on the input.
  out += "\x1b_Ga=T,f=100,";
  out += kImageId;
  out += ",c=" + std::to_string(rect.columns) + ",r=" + std::to_string(rect.rows) + ",C=1,q=2";
  for (std::size_t at = 0; at < payload.size(); at += kChunkBytes) {
    if (at > 0) out += "\x1b_G";
    const bool last = at + kChunkBytes >= payload.size();
    out += at > 0 ? "m=" : ",m=";
    out += last ? '0' : '1';
    out += ';';
    out += payload.substr(at, kChunkBytes);
    out += "\x1b\\";
  }
  return out;
}

std::string KittyRemoval() {
  // d=I: this image's placements and its data.
  return std::string("\x1b_Ga=d,d=I,") + std::string(kImageId) + ",q=2\x1b\\";
}

}  // namespace platform::hosts::terminal

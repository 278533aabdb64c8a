// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/inspected_picture.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

namespace platform::hosts {

namespace {

// The top byte is dropped: 0x00FF8000 gives 255, 128, 0.
std::array<std::uint8_t, 3> Components(std::uint32_t pixel) {
  return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)};
}

// Squared distance, at most 3 * 255 * 255 = 195075; the bytes are widened to int before the
// subtraction, so a negative difference does no harm.
int Distance(const std::array<std::uint8_t, 3>& a, const std::array<std::uint8_t, 3>& b) {
  int sum = 0;
  for (std::size_t i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

}  // namespace

const XrgbImage& InspectedPicture::Make(const vga::Vga& vga, const Inspection& inspection) {
  screen_.Update(vga);
  // The stamp goes on a copy, as screen_ is updated from frame to frame and must not carry it. The
  // returned image belongs to stamped_ and is overwritten by the next call.
  stamped_ = screen_;
  stamped_.Stamp(inspection);
  return stamped_.image();
}

void InspectedPicture::ToRgb(const vga::Vga& vga, const Inspection& inspection, vga::RgbFrame& out) {
  const XrgbImage& picture = Make(vga, inspection);
  out.width = picture.width;
  out.height = picture.height;
  out.rgb.resize(picture.pixels.size() * 3);
  std::size_t at = 0;
  for (const std::uint32_t pixel : picture.pixels) {
    for (const std::uint8_t component : Components(pixel)) out.rgb[at++] = component;
  }
}

void InspectedPicture::ToIndexed(const vga::Vga& vga, const Inspection& inspection, vga::IndexedFrame& out) {
  const XrgbImage& picture = Make(vga, inspection);
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(picture.pixels.size());
  // The colours are numbered afresh for each picture, in the order they first appear, so a number
  // means something only with the table in the same frame.
  out.colours = {};
  std::unordered_map<std::uint32_t, std::uint8_t> numbers;
  std::size_t used = 0;
  // Runs of one colour are most of any picture: the last one is looked up once.
  std::optional<std::uint32_t> last_pixel;
  std::uint8_t last_number = 0;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t pixel = picture.pixels[i];
    if (pixel != last_pixel) {
      if (const auto found = numbers.find(pixel); found != numbers.end()) {
        last_number = found->second;
      } else if (used < out.colours.size()) {
        last_number = static_cast<std::uint8_t>(used);
        out.colours[used++] = Components(pixel);
        numbers.emplace(pixel, last_number);
      } else {
        // The table is full, so all entries are real colours. The strict comparison gives a tie to
        // the lowest number, and the choice is remembered so that the search runs once per colour.
        int best = std::numeric_limits<int>::max();
        for (std::size_t n = 0; n < out.colours.size(); ++n) {
          if (const int distance = Distance(out.colours[n], Components(pixel)); distance < best) {
            best = distance;
            last_number = static_cast<std::uint8_t>(n);
          }
        }
        numbers.emplace(pixel, last_number);
      }
      last_pixel = pixel;
    }
    out.pixels[i] = last_number;
  }
}

}  // namespace platform::hosts

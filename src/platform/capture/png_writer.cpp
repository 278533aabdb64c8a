#include "platform/capture/png_writer.hpp"

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::capture {

namespace {

// libpng's simplified API reports errors by return value instead of longjmp, which would
// skip C++ destructors.
bool Write(const std::string& path, png_image& image, const void* buffer, png_int_32 row_stride,
           const void* colormap) {
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, buffer, row_stride, colormap);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const vga::GraphicsMemory& pixels, const vga::Dac& dac) {
  std::array<std::uint8_t, 256 * 3> palette{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    palette[3 * i] = vga::Expand6To8(dac[i].r);
    palette[3 * i + 1] = vga::Expand6To8(dac[i].g);
    palette[3 * i + 2] = vga::Expand6To8(dac[i].b);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = vga::kGraphicsWidth;
  image.height = vga::kGraphicsHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;  // all of them, so the file's palette is the whole DAC
  return Write(path, image, pixels.data(), vga::kGraphicsWidth, palette.data());
}

bool WriteRgbPng(const std::string& path, const vga::RgbFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != static_cast<std::size_t>(frame.width) * frame.height * 3)
    return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  return Write(path, image, frame.rgb.data(), frame.width * 3, nullptr);
}

}  // namespace platform::capture

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/png_writer.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/capture/output_file.hpp"

namespace platform::capture {

namespace {

// libpng's simplified API reports errors by return value instead of longjmp, which would
// skip C++ destructors.
Result<void> Write(const std::string& path, png_image& image, const void* buffer,
                   png_int_32 row_stride, const void* colormap) {
  Result<OutputFile> file = CreateOutputFile(path);
  if (!file) return file.failure();
  // Cleared first, so that a value left by an earlier call is not taken for the cause of this
  // write's failure.
  errno = 0;
  const int ok = png_image_write_to_stdio(&image, file->get(), 0, buffer, row_stride, colormap);
  // Read straight away: copying the message and freeing the image may change errno.
  const int write_error = errno;
  const std::string message = image.message;
  png_image_free(&image);
  // A non-zero errno means the system refused the write and gives the reason; with errno still 0,
  // libpng's own message is the only explanation.
  if (ok == 0) return write_error != 0 ? SystemFailure("", write_error) : Failure{message};
  // Closing is part of the result: if it fails, the whole write fails.
  return CloseOutputFile(std::move(*file));
}

// Packs the DAC as libpng wants a colour map, three bytes in R, G, B order per entry: entry 5
// fills bytes 15, 16 and 17. Each component is widened from the DAC's 6 bits to 8.
std::array<std::uint8_t, 256 * 3> PaletteOf(const vga::Dac& dac) {
  std::array<std::uint8_t, 256 * 3> palette{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    palette[3 * i] = vga::Expand6To8(dac[i].r);
    palette[3 * i + 1] = vga::Expand6To8(dac[i].g);
    palette[3 * i + 2] = vga::Expand6To8(dac[i].b);
  }
  return palette;
}

}  // namespace

Result<void> WriteIndexedPng(const std::string& path, const vga::GraphicsMemory& pixels, const vga::Dac& dac) {
  const std::array<std::uint8_t, 256 * 3> palette = PaletteOf(dac);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = vga::kGraphicsWidth;
  image.height = vga::kGraphicsHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;  // all of them, so the file's palette is the whole DAC
  return Write(path, image, pixels.data(), vga::kGraphicsWidth, palette.data());
}

// Encodes once into a buffer big enough for the worst case, then cuts it to the size used. It does
// not go through Write, as there is no file and no errno to consult.
Result<std::vector<std::uint8_t>> IndexedPngBytes(const vga::GraphicsMemory& pixels, const vga::Dac& dac) {
  const std::array<std::uint8_t, 256 * 3> palette = PaletteOf(dac);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = vga::kGraphicsWidth;
  image.height = vga::kGraphicsHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  // Count, not index: if the highest pixel is 15, 16 entries are written. The largest byte, 255,
  // gives 256, all that `palette` holds.
  image.colormap_entries = 1u + *std::max_element(pixels.begin(), pixels.end());
  image.flags = PNG_IMAGE_FLAG_FAST;  // a third of the time for a fifth more bytes
  // The macro computes its bound from the size, format and colour count, so those fields must be
  // set before this line.
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Goes in as the buffer's capacity and comes back as the number of bytes written.
  png_alloc_size_t size = bytes.size();
  const int ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), vga::kGraphicsWidth,
                                           palette.data());
  const std::string message = image.message;
  png_image_free(&image);
  if (ok == 0) return Failure{message};
  bytes.resize(size);
  return bytes;
}

Result<void> WriteRgbPng(const std::string& path, const vga::RgbFrame& frame) {
  // The signs are tested first, as a negative size would turn huge in the cast. The cast makes the
  // product a size_t one: 640x400 needs 768000 bytes.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != static_cast<std::size_t>(frame.width) * frame.height * 3)
    return Failure{"the frame has no picture"};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  return Write(path, image, frame.rgb.data(), frame.width * 3, nullptr);
}

}  // namespace platform::capture

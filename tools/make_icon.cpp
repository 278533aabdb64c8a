// SPDX-License-Identifier: GPL-2.0-or-later
// Makes an application icon from one of the program's own screenshots: a square cut from the
// picture, scaled to the icon's size (averaged when smaller, each pixel repeated when larger).
//   make_icon SCREENSHOT.png ICON.png SIZE LEFT TOP SIDE
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

bool Number(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

int Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "make_icon: %s%s%s\n", what, *detail ? ": " : "", detail);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0, left = 0, top = 0, side = 0;
  if (argc != 7 || !Number(argv[3], size) || !Number(argv[4], left) || !Number(argv[5], top) ||
      !Number(argv[6], side)) {
    return Fail("usage: make_icon SCREENSHOT.png ICON.png SIZE LEFT TOP SIDE", "");
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) return Fail(argv[1], in.message);
  in.format = PNG_FORMAT_RGB;
  std::vector<png_byte> picture(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, picture.data(), 0, nullptr)) return Fail(argv[1], in.message);
  const int width = static_cast<int>(in.width);
  if (left + side > width || top + side > static_cast<int>(in.height)) {
    return Fail(argv[1], "the square does not fit in the picture");
  }

  std::vector<png_byte> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The source pixels this icon pixel covers; at least one.
      const int x0 = left + x * side / size, y0 = top + y * side / size;
      const int x1 = std::max(x0 + 1, left + (x + 1) * side / size);
      const int y1 = std::max(y0 + 1, top + (y + 1) * side / size);
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) sum += picture[static_cast<std::size_t>((sy * width + sx) * 3 + c)];
        const int count = (x1 - x0) * (y1 - y0);
        icon[static_cast<std::size_t>((y * size + x) * 3 + c)] = static_cast<png_byte>((sum + count / 2) / count);
      }
    }
  }

  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(size);
  out.height = static_cast<png_uint_32>(size);
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, argv[2], 0, icon.data(), 0, nullptr)) return Fail(argv[2], out.message);
  return 0;
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/kitty_decoder.hpp"

#include <png.h>

#include <algorithm>

namespace testing_support {

namespace {

// Collects six bits per character and emits a byte whenever eight are there. "TW" is 19 and 22:
// twelve bits, 1238, and shifting out the spare four gives 77. Decoding ends at the first '='; any
// character outside the alphabet, a line break included, gives nullopt.
std::optional<std::vector<std::uint8_t>> Base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    if (c >= '0' && c <= '9') value = c - '0' + 52;
    if (c == '+') value = 62;
    if (c == '/') value = 63;
    if (c == '=') break;
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

// "a=T,m" becomes a → "T" and m → "". A repeated key keeps its last value.
std::map<std::string, std::string> Keys(std::string_view control) {
  std::map<std::string, std::string> keys;
  while (!control.empty()) {
    const std::size_t comma = std::min(control.find(','), control.size());
    const std::string_view pair = control.substr(0, comma);
    const std::size_t equals = pair.find('=');
    keys[std::string(pair.substr(0, equals))] =
        equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1));
    control.remove_prefix(std::min(comma + 1, control.size()));
  }
  return keys;
}

// Reads the header first, because the size of the RGB buffer depends on it. On failure `picture`
// may already be partly filled, so callers must go by the result.
bool DecodePng(const std::vector<std::uint8_t>& png, KittyPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

// Walks from escape to escape, following the cursor and joining the chunks of each image until the
// last one, then decodes the whole. Problems are collected in `errors` and, except for an
// unterminated command, reading goes on.
KittyOutput ReadKitty(std::string_view output) {
  KittyOutput out;
  int row = 0, column = 0;
  std::optional<KittyPicture> building;
  std::string payload;
  for (std::size_t at = output.find('\x1b'); at != std::string_view::npos && at + 1 < output.size();
       at = output.find('\x1b', at + 1)) {
    if (output[at + 1] == '[') {
      // Parameters such as digits and ';' lie below 0x40; the first byte from 0x40 to 0x7E ends
      // the sequence and names it.
      std::size_t end = at + 2;
      while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7E)) ++end;
      if (end < output.size() && output[end] == 'H') {
        const std::string_view params = output.substr(at + 2, end - at - 2);
        const std::size_t semicolon = params.find(';');
        // The terminal counts from 1, the picture from 0: "5;10" gives row 4, column 9. Without
        // parameters both are 0.
        row = params.empty() ? 0 : std::stoi(std::string(params.substr(0, semicolon))) - 1;
        column = semicolon == std::string_view::npos
                     ? 0
                     : std::stoi(std::string(params.substr(semicolon + 1))) - 1;
      }
      continue;
    }
    if (output.substr(at, 3) != "\x1b_G") continue;
    const std::size_t end = output.find("\x1b\\", at);
    if (end == std::string_view::npos) {
      out.errors.push_back("a command without its end");
      break;
    }
    const std::string_view command = output.substr(at + 3, end - at - 3);
    const std::size_t semicolon = std::min(command.find(';'), command.size());
    const std::map<std::string, std::string> keys = Keys(command.substr(0, semicolon));
    const std::string_view data = command.substr(std::min(semicolon + 1, command.size()));
    const auto key = [&](const char* name) {
      const auto found = keys.find(name);
      return found == keys.end() ? std::string() : found->second;
    };
    // While an image is being built, each command must be a continuation, carrying `m` and no
    // other key.
    if (building) {
      if (keys.size() != 1 || !keys.count("m")) out.errors.push_back("a chunk with keys besides m");
    } else if (key("a") == "T") {
      // The position is taken at the first chunk, where the cursor stands then.
      building = KittyPicture{row, column, keys, 0, 0, {}};
      payload.clear();
    } else if (key("a") == "d") {
      ++out.deletions;
      out.shown.reset();
      at = end;
      continue;
    } else {
      out.errors.push_back("an unknown command: " + std::string(command.substr(0, semicolon)));
      at = end;
      continue;
    }
    if (data.size() > 4096) out.errors.push_back("a chunk over 4096 bytes");
    payload += data;
    // A missing `m` means the same as m=0: this chunk is the last.
    if (key("m") != "1") {
      const std::optional<std::vector<std::uint8_t>> png = Base64(payload);
      if (!png || !DecodePng(*png, *building)) {
        out.errors.push_back("a payload that is no PNG");
      } else {
        out.placed.push_back(*building);
        out.shown = *building;
      }
      building.reset();
    }
    // `end` is the terminator's own escape; the next search starts just after it.
    at = end;
  }
  if (building) out.errors.push_back("an image without its last chunk");
  return out;
}

}  // namespace testing_support

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Kitty graphics commands read back from terminal output, their PNG payloads decoded, to check
// what the terminal host writes. What the host never writes is reported in errors.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct KittyPicture {
  int row = 0, column = 0;                  // the cursor's cell when it was placed
  std::map<std::string, std::string> keys;  // of its first command: a, f, i, c, r, C, q
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // the PNG decoded, 8 bits a component
};

struct KittyOutput {
  std::vector<KittyPicture> placed;   // in order
  std::optional<KittyPicture> shown;  // the last placed, unless deleted since
  int deletions = 0;
  std::vector<std::string> errors;
};

KittyOutput ReadKitty(std::string_view output);

}  // namespace testing_support

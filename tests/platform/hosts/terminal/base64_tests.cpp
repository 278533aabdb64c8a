// SPDX-License-Identifier: GPL-2.0-or-later
// The kitty pictures' base64: RFC 4648's own examples, which cover each length of the last
// group, and bytes that reach both ends of the alphabet.
#include "platform/hosts/terminal/base64.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::hosts::terminal::Base64;

struct Base64Case {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAsRfc4648) {
  const std::vector<Base64Case> cases = {
      {BytesOf(""), ""},
      {BytesOf("f"), "Zg=="},
      {BytesOf("fo"), "Zm8="},
      {BytesOf("foo"), "Zm9v"},
      {BytesOf("foob"), "Zm9vYg=="},
      {BytesOf("fooba"), "Zm9vYmE="},
      {BytesOf("foobar"), "Zm9vYmFy"},
      {{0x00, 0x00, 0x00}, "AAAA"},
      {{0xFF, 0xFF, 0xFF}, "////"},
      {{0xFB, 0xEF, 0xBE, 0xFF}, "++++/w=="},
  };
  for (const Base64Case& c : cases) EXPECT_EQ(Base64(c.bytes), c.text) << c.text;
}

}  // namespace

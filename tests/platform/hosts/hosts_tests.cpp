// SPDX-License-Identifier: GPL-2.0-or-later
// What the faces share: typed text.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/text_keys.hpp"

namespace {

TEST(TextKeys, CharactersBecomeTheirCodePage437Codes) {
  using platform::Key;
  struct Case {
    const char* utf8;
    std::vector<Key> keys;
  };
  for (const Case& c : {Case{"q", {{'q', 0}}},
                        Case{"Q ", {{'Q', 0}, {' ', 0}}},
                        Case{"\xC3\xA9", {{0x82, 0}}},           // e acute
                        Case{"\xC2\xA3", {{0x9C, 0}}},           // pound sign
                        Case{"\xE2\x82\xAC", {}},                // euro: not in the code page
                        Case{"\x01\x7F", {}},                    // control characters
                        Case{"\xFF" "a\xC3", {{'a', 0}}}}) {     // broken sequences skipped
    EXPECT_EQ(platform::hosts::KeysForText(c.utf8), c.keys) << c.utf8;
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/key_script.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Extended;
using platform::Key;
using platform::KeyScript;
using platform::ScriptedKey;
namespace scan = platform::scan;

// Nanoseconds in a second. Kept in 64 bits, since the longest case below reaches 1,000,000,000 s,
// which is 10^18 ns and still fits.
constexpr std::int64_t kSecond = 1'000'000'000;

// Which keys the script types by when: every key shows up at the first probe at or after its
// time, probing just before and at each expected moment.
std::vector<ScriptedKey> Replay(KeyScript script, const std::vector<ScriptedKey>& expected) {
  // A set sorts the moments and merges equal ones, so the script is probed in rising time. A key
  // that comes early is stamped with the probe 1 ns before its moment, and the caller's comparison
  // of times fails.
  std::set<std::int64_t> probes;
  for (const ScriptedKey& k : expected) probes.insert({k.at_ns - 1, k.at_ns});
  // A late probe catches keys the script types beyond the expected ones.
  probes.insert(1000 * kSecond);
  std::vector<ScriptedKey> typed;
  platform::Keyboard keyboard;
  for (const std::int64_t at : probes) {
    // The keyboard is emptied after each probe, so a key gets the time of the probe that delivered
    // it and earlier keys take up no room in the buffer.
    script.Deliver(at, keyboard);
    while (const auto key = keyboard.Take()) typed.push_back({at, *key});
  }
  EXPECT_TRUE(script.finished());
  return typed;
}

TEST(KeyScript, GoodScriptsTypeTheirKeysOnTime) {
  struct Case {
    std::string text;
    std::vector<ScriptedKey> keys;
  };
  const Key q{'q', 0};
  // Pauses add up: in "a +0.5 b +0.25 +0.25 c" the c is due at 0.5 + 0.25 + 0.25 = 1 s. A plus
  // sign standing alone is a key, not a pause. Spaces, tabs and newlines all separate items.
  const std::vector<Case> cases = {
      {"+1.5 q", {{kSecond * 3 / 2, q}}},
      {"Esc Enter F1 F12 Up",
       {{0, platform::kEscKey}, {0, platform::kEnterKey}, {0, Extended(scan::kF1)},
        {0, Extended(scan::kF12)}, {0, Extended(scan::kUp)}}},
      {"a +0.5 b +0.25 +0.25 c",
       {{0, {'a', 0}}, {kSecond / 2, {'b', 0}}, {kSecond, {'c', 0}}}},
      {"  +2\tF10 \n Space  ", {{2 * kSecond, Extended(0x44)}, {2 * kSecond, {' ', 0x39}}}},
      {"Tab Backspace + 1", {{0, platform::kTabKey}, {0, platform::kBackspaceKey}, {0, {'+', 0}}, {0, {'1', 0}}}},
      {"Home End PgUp PgDn Ins Del Down Left Right",
       {{0, Extended(scan::kHome)}, {0, Extended(scan::kEnd)}, {0, Extended(scan::kPgUp)},
        {0, Extended(scan::kPgDn)}, {0, Extended(scan::kIns)}, {0, Extended(scan::kDel)},
        {0, Extended(scan::kDown)}, {0, Extended(scan::kLeft)}, {0, Extended(scan::kRight)}}},
      {"", {}},
      // Names in any letter case; single characters are themselves.
      {"esc ENTER f5 pgdn Q q",
       {{0, platform::kEscKey}, {0, platform::kEnterKey}, {0, Extended(scan::kF1 + 4)},
        {0, Extended(scan::kPgDn)}, {0, {'Q', 0}}, {0, {'q', 0}}}},
      {"+1000000000 q", {{1'000'000'000 * kSecond, {'q', 0}}}},
  };
  for (const Case& c : cases) {
    const auto script = KeyScript::Parse(c.text);
    ASSERT_TRUE(script) << c.text << ": " << script.failure().reason;
    const std::vector<ScriptedKey> typed = Replay(*script, c.keys);
    // The counts must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(typed.size(), c.keys.size()) << c.text;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      EXPECT_EQ(typed[i].at_ns, c.keys[i].at_ns) << c.text << ", key " << i;
      EXPECT_EQ(typed[i].key, c.keys[i].key) << c.text << ", key " << i;
    }
  }
}

TEST(KeyScript, BadScriptsAreRefusedNamingTheItem) {
  struct Case {
    std::string text;
    std::string item;
  };
  // F0 and F13 lie just outside F1 to F12. The two bytes \xC3\xA9 are one accented letter in
  // UTF-8, yet they do not pass as a single character.
  for (const Case& c : {Case{"+x", "+x"}, Case{"q Foo", "Foo"}, Case{"+-1 q", "+-1"},
                        Case{"+1.5.2", "+1.5.2"}, Case{"F13", "F13"}, Case{"F0", "F0"},
                        Case{"Escape", "Escape"}, Case{"\xC3\xA9", "\xC3\xA9"}, Case{"+inf", "+inf"}}) {
    const auto script = KeyScript::Parse(c.text);
    ASSERT_FALSE(script) << c.text;
    const std::string& reason = script.failure().reason;
    // The item is looked for with its quotation marks, so the message has to name exactly the
    // faulty item: for "q Foo" that is "Foo".
    EXPECT_NE(reason.find("\"" + c.item + "\""), std::string::npos) << c.text << ": " << reason;
  }
}

// The keyboard holds 15 keys; a moment with more gets one warning naming those it drops.
TEST(KeyScript, MomentsWithMoreKeysThanTheKeyboardHoldsAreNamed) {
  struct Case {
    std::string text;
    std::vector<std::string> crowded;
  };
  const std::string fifteen = "a b c d e f g h i j k l m n o";
  // Keys count together when they fall due at the same time, even across a "+0": p is the
  // sixteenth key at 2.5 s. After "+1" the count starts afresh, and q is the sixteenth at 3.5 s.
  for (const Case& c : {Case{fifteen, {}}, Case{fifteen + " +0.1 " + fifteen, {}},
                        Case{fifteen + " Esc F1", {"at 0 s; the keyboard holds that many and drops: Esc F1"}},
                        Case{"+2.5 " + fifteen + " +0 p +1 " + fifteen + " q",
                             {"at 2.5 s; the keyboard holds that many and drops: p",
                              "at 3.5 s; the keyboard holds that many and drops: q"}}}) {
    const auto script = KeyScript::Parse(c.text);
    ASSERT_TRUE(script) << c.text;
    // Comparing the counts first also proves that the scripts with fifteen keys a moment give no
    // warning.
    ASSERT_EQ(script->crowded().size(), c.crowded.size()) << c.text;
    for (std::size_t i = 0; i < c.crowded.size(); ++i) {
      EXPECT_NE(script->crowded()[i].find(c.crowded[i]), std::string::npos) << script->crowded()[i];
    }
  }
}

}  // namespace

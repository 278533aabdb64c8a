// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Scripted typing for --keys: "+S" waits S virtual seconds after the previous item; every other
// item is one key typed at that moment ("q", "Esc", "Enter", "F5", ...).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.hpp"
#include "platform/keyboard.hpp"

namespace platform {

struct ScriptedKey {
  std::int64_t at_ns = 0;
  Key key;
};

class KeyScript {
 public:
  KeyScript() = default;
  explicit KeyScript(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {}

  // The script, or what is wrong with it.
  static Result<KeyScript> Parse(std::string_view text);
  static std::optional<Key> KeyNamed(std::string_view name);
  // The name the script knows `key` by; "" for a key it has no name for (a character beyond
  // ASCII, typed in a window).
  static std::string NameOf(Key key);
  // A line whose first character (after blanks) is '#' is a comment, as in a script saved to
  // a file; the key # is an item within a line.
  static std::string WithoutComments(std::string_view text);

  const std::vector<ScriptedKey>& keys() const { return keys_; }

  // Keys the script puts at one moment beyond the keyboard's 15, which the keyboard drops: one
  // line for each such moment, naming them.
  const std::vector<std::string>& crowded() const { return crowded_; }

  // Types every key that is due at `now_ns`.
  void Deliver(std::int64_t now_ns, Keyboard& keyboard) {
    if (now_ns >= next_due_ns_) DeliverDue(now_ns, keyboard);
  }
  bool finished() const { return next_ == keys_.size(); }

 private:
  std::vector<ScriptedKey> keys_;
  std::vector<std::string> crowded_;
  std::size_t next_ = 0;
  // When the next key is due, so that a moment with none costs one comparison.
  std::int64_t next_due_ns_ = NextDue();

  std::int64_t NextDue() const {
    return next_ < keys_.size() ? keys_[next_].at_ns : std::numeric_limits<std::int64_t>::max();
  }
  void DeliverDue(std::int64_t now_ns, Keyboard& keyboard);
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/key_script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/clock.hpp"
#include "platform/decimal.hpp"

namespace platform {

namespace {

// Turns the text of a key script into a list of timed key presses and types them as virtual time
// reaches them. Parse walks the items with a running time, looks each key up through KeyNamed and
// stops at the first bad item with a Failure. Since waits are never negative, the list comes out
// in time order, which DeliverDue relies on as it moves a single index forward. NameOf goes the
// other way, from a key to its name.
struct NamedKey {
  std::string_view name;
  Key key;
};

constexpr std::array kNamedKeys = {
    NamedKey{"Esc", kEscKey},          NamedKey{"Enter", kEnterKey},
    NamedKey{"Space", {' ', 0x39}},    NamedKey{"Tab", kTabKey},
    NamedKey{"Backspace", kBackspaceKey},
    NamedKey{"Up", Extended(scan::kUp)},       NamedKey{"Down", Extended(scan::kDown)},
    NamedKey{"Left", Extended(scan::kLeft)},   NamedKey{"Right", Extended(scan::kRight)},
    NamedKey{"Home", Extended(scan::kHome)},   NamedKey{"End", Extended(scan::kEnd)},
    NamedKey{"PgUp", Extended(scan::kPgUp)},   NamedKey{"PgDn", Extended(scan::kPgDn)},
    NamedKey{"Ins", Extended(scan::kIns)},     NamedKey{"Del", Extended(scan::kDel)},
    NamedKey{"F11", Extended(scan::kF11)},     NamedKey{"F12", Extended(scan::kF12)},
};

// Names in any letter case; a single character is itself, so "q" and "Q" stay two keys.
bool SameName(std::string_view a, std::string_view b) {
  // tolower is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<Key> KeyScript::KeyNamed(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    return Key{c, 0};
  }
  for (const NamedKey& named : kNamedKeys)
    if (SameName(named.name, name)) return named.key;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // F1 to F10 are computed from consecutive scan codes, so "F5" gives kF1 + 4; F11 and F12 were
    // already found in the table. Checking `end` turns down trailing text, as in "F5x".
    if (error == std::errc{} && end == name.data() + name.size() && n >= 1 && n <= 10)
      return Extended(static_cast<std::uint8_t>(scan::kF1 + n - 1));
  }
  return std::nullopt;
}

std::string KeyScript::NameOf(Key key) {
  // Space is left out here so that it gets its table name: a bare blank would only separate items
  // when parsed.
  if (key.ascii > 0x20 && key.ascii <= 0x7E) return std::string(1, static_cast<char>(key.ascii));
  for (const NamedKey& named : kNamedKeys) {
    // A key with a character matches on that alone, whatever its scan code; one without must match
    // whole.
    if (key.ascii == 0 ? named.key == key : named.key.ascii == key.ascii) return std::string(named.name);
  }
  if (key.ascii == 0 && key.scan >= scan::kF1 && key.scan < scan::kF1 + 10) {
    return "F" + std::to_string(key.scan - scan::kF1 + 1);
  }
  return "";
}

std::string KeyScript::WithoutComments(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] != '#') kept.append(line);
    // A dropped comment still leaves its line break, and a last line without one gains it.
    kept.push_back('\n');
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return kept;
}

Result<KeyScript> KeyScript::Parse(std::string_view text) {
  std::vector<ScriptedKey> keys;
  std::vector<std::string> crowded;
  int keys_at_moment = 0;
  double at_s = 0.0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n') ++end;
    const std::string_view item = text.substr(pos, end - pos);
    pos = end;
    // A lone "+" is not a wait but the plus key.
    if (item.size() > 1 && item[0] == '+') {
      const std::optional<double> parsed = ParseDecimal(item.substr(1), DecimalForm::WithExponent);
      const double wait_s = parsed.value_or(-1.0);
      // NaN compares false with everything, so `wait_s < 0.0` alone would let it through.
      if (!parsed || std::isnan(wait_s) || wait_s < 0.0) {
        return Failure{"bad wait \"" + std::string(item) + "\" in --keys"};
      }
      if (at_s + wait_s > kLatestMomentSeconds) {
        return Failure{"the wait \"" + std::string(item) + "\" in --keys goes past " +
                       kLatestMomentText + " seconds"};
      }
      // "+0" stays at the same moment, so the count of keys carries on.
      if (wait_s > 0.0) keys_at_moment = 0;
      at_s += wait_s;
      continue;
    }
    const std::optional<Key> key = KeyNamed(item);
    if (!key) {
      return Failure{"unknown key \"" + std::string(item) + "\" in --keys"};
    }
    // Rounded from the running total, so rounding errors don't add up: "+0.5 q +0.25 Esc" puts Esc
    // at 750,000,000 ns.
    keys.push_back({static_cast<std::int64_t>(std::llround(at_s * kNsPerSecond)), *key});
    // Equality opens one line per moment, at the first key too many; that key and later ones are
    // appended to it below.
    if (++keys_at_moment == Keyboard::kCapacity + 1) {
      crowded.push_back("--keys types more than " + std::to_string(Keyboard::kCapacity) +
                        " keys at " + SecondsText(keys.back().at_ns) +
                        " s; the keyboard holds that many and drops:");
    }
    if (keys_at_moment > Keyboard::kCapacity) crowded.back().append(" ").append(item);
  }
  KeyScript script(std::move(keys));
  script.crowded_ = std::move(crowded);
  return script;
}

void KeyScript::DeliverDue(std::int64_t now_ns, Keyboard& keyboard) {
  while (next_ < keys_.size() && keys_[next_].at_ns <= now_ns) keyboard.Press(keys_[next_++].key);
  // After the last key this is the largest int64, which keeps Deliver from calling again.
  next_due_ns_ = NextDue();
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every key the demo receives in a run, with its virtual time: the script's and the ones typed
// live. A seek back replays them from power-on; --save-keys writes them as a key script that
// gives the same run again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.hpp"
#include "platform/key_script.hpp"

namespace platform::hosts {

class KeyLog {
 public:
  explicit KeyLog(const KeyScript& script) : script_(script.keys()) {}

  void Typed(std::int64_t at_ns, Key key) { typed_.push_back({at_ns, key}); }
  // Forgets the keys typed after `at_ns`: a seek back to there writes the run on anew.
  void ForgetAfter(std::int64_t at_ns);
  // The script and the typed keys in time order, the script's first at a moment.
  std::vector<ScriptedKey> Keys(std::int64_t until_ns) const;
  KeyScript Replay() const { return KeyScript(Keys(INT64_MAX)); }

  struct Header {
    std::string program_version;
    double time_of_day_s = 0;
    std::string machine;  // the CPU class answered
  };
  // The keys up to `until_ns` as --keys text after a comment header, written whole to `file`.
  Result<void> Save(const std::string& file, const Header& header, std::int64_t until_ns) const;

 private:
  std::vector<ScriptedKey> script_;
  std::vector<ScriptedKey> typed_;  // in time order
};

// "+1.25", the wait of `ns` in the key script's seconds, exact to the nanosecond.
std::string WaitText(std::int64_t ns);

}  // namespace platform::hosts

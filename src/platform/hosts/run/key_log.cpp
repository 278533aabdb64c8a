// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/key_log.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/capture/output_file.hpp"
#include "platform/clock.hpp"

namespace platform::hosts {

// Joins the script's keys and the typed ones into one list in time order, which serves both a
// replay from power-on and the saved key file. Save turns the absolute times of that list into
// waits from one key to the next, so it relies on the order. Forgetting touches typed keys alone;
// the script's stay.
void KeyLog::ForgetAfter(std::int64_t at_ns) {
  std::erase_if(typed_, [at_ns](const ScriptedKey& key) { return key.at_ns > at_ns; });
}

std::vector<ScriptedKey> KeyLog::Keys(std::int64_t until_ns) const {
  std::vector<ScriptedKey> keys;
  for (const ScriptedKey& key : script_) {
    if (key.at_ns <= until_ns) keys.push_back(key);
  }
  for (const ScriptedKey& key : typed_) {
    if (key.at_ns <= until_ns) keys.push_back(key);
  }
  // Stable, because the script's keys were pushed first and must stay ahead of typed ones with the
  // same time.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_ns < b.at_ns; });
  return keys;
}

std::string WaitText(std::int64_t ns) {
  char text[40];
  std::snprintf(text, sizeof text, "+%lld.%09lld", static_cast<long long>(ns / 1'000'000'000),
                static_cast<long long>(ns % 1'000'000'000));
  // 1'250'000'000 ns gives "+1.250000000", cut to "+1.25"; 2'000'000'000 ends as "+2". The point
  // stops the loop, so "+10." keeps its zero.
  std::string wait = text;
  while (wait.back() == '0') wait.pop_back();
  if (wait.back() == '.') wait.pop_back();
  return wait;
}

Result<void> KeyLog::Save(const std::string& file, const Header& header, std::int64_t until_ns) const {
  char time_of_day[32];
  std::snprintf(time_of_day, sizeof time_of_day, "%.6f", header.time_of_day_s);
  std::string text = "# silver-lagoon " + header.program_version + ": the keys of a run, for --keys @FILE\n" +
                     "# time of day: " + time_of_day + "\n# CPU class: " + header.machine + "\n";
  std::int64_t at_ns = 0;
  std::string line;
  for (const ScriptedKey& key : Keys(until_ns)) {
    const std::string name = KeyScript::NameOf(key.key);
    // Skipping leaves at_ns alone, so the next wait also spans the lost key and later keys keep
    // their times.
    if (name.empty()) {
      text += "# a key with no name in a script, typed at " + SecondsText(key.at_ns) + " s, is left out\n";
      continue;
    }
    if (key.at_ns > at_ns) line += WaitText(key.at_ns - at_ns) + " ";
    at_ns = key.at_ns;
    if (line.empty() && name == "#") line = "+0 ";  // not a comment
    line += name + " ";
    if (line.size() > 72) {
      line.pop_back();
      text += line + "\n";
      line.clear();
    }
  }
  if (!line.empty()) {
    line.pop_back();
    text += line + "\n";
  }
  return capture::WriteTextFile(file, text);
}

}  // namespace platform::hosts

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace app {

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  std::set<std::string_view> given;
  bool options_ended = false;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (options_ended) throw BadOption{"unexpected argument '" + arg + "'"};
      if (arg == "--") {
        options_ended = true;
        continue;
      }
      // --name, --name VALUE or --name=VALUE
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const OptionSpec* option = FindOption(name);
      if (option == nullptr) {
        if (arg.starts_with("-")) throw BadOption{"unknown option '" + name + "'"};
        throw BadOption{"unexpected argument '" + arg + "'"};
      }
      if (!option->argument) {
        if (equals != std::string::npos) throw BadOption{name + " takes no value"};
        if (option->role == OptionRole::ShowsHelp) return ShowHelp{};
        if (option->role == OptionRole::ShowsVersion) return ShowVersion{};
        option->read(options, name, {});
        options.given.push_back(option->name);
        continue;
      }
      if (!given.insert(option->name).second && !option->repeatable) {
        throw BadOption{name + " is given more than once"};
      }
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw BadOption{name + " needs a value"};
      }
      option->read(options, name, value);
      options.given.push_back(option->name);
    }
    CheckAcrossOptions(options);
  } catch (const BadOption& failure) {
    return BadCommandLine{failure.message};
  }
  return options;
}

std::optional<std::string> RefusedOnHost(const Options& options, HostKind chosen, bool chosen_by_default) {
  const auto chooses_host = [](std::string_view name) { return FindOption(name)->role == OptionRole::ChoosesHost; };
  // Of the options that choose a host only the last counts: it overrode the others.
  const auto last_choice = static_cast<std::size_t>(
      options.given.rend() - std::find_if(options.given.rbegin(), options.given.rend(), chooses_host));
  for (std::size_t at = 0; at < options.given.size(); ++at) {
    const OptionSpec& option = *FindOption(options.given[at]);
    if (option.hosts.Take(chosen) || (chooses_host(option.name) && at + 1 != last_choice)) continue;
    std::string why;
    if (chosen_by_default) {
      why = chosen == HostKind::Terminal
                ? ", which was chosen because no display opened and standard output is a terminal"
                : ", which is the default";
    }
    return std::string(option.name) + " is taken only by " + HostsPhrase(option.hosts) + ", not by " +
           HostsPhrase({chosen}) + why;
  }
  return std::nullopt;
}

}  // namespace app

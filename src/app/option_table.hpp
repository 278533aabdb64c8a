// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every command-line option, declared once: its name, its argument, what it means, which hosts
// take it and how its value is read. The parser, --help, and (through their tests) the man page
// and the README's option list are all made from this table.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Options;

// Where a run is shown.
enum class HostKind { Headless, Window, Terminal, Page };

inline constexpr std::initializer_list<HostKind> kEveryHostKind = {HostKind::Headless, HostKind::Window,
                                                                  HostKind::Terminal, HostKind::Page};

std::string_view NameOf(HostKind host);  // "headless", "window", "terminal", "page"

class Hosts {
 public:
  constexpr Hosts(std::initializer_list<HostKind> hosts) {
    for (const HostKind host : hosts) bits_ |= Bit(host);
  }
  static constexpr Hosts Every() { return Hosts(kEveryHostKind); }
  constexpr bool Take(HostKind host) const { return (bits_ & Bit(host)) != 0; }
  constexpr bool operator==(const Hosts&) const = default;

 private:
  static constexpr std::uint8_t Bit(HostKind host) { return static_cast<std::uint8_t>(1U << static_cast<unsigned>(host)); }
  std::uint8_t bits_ = 0;
};

// A value the command line cannot take: thrown by a reader, one line naming the fault.
struct BadOption {
  std::string message;
};

// Reads an option's value into the options, or throws BadOption. `name` is the option as given.
using OptionReader = void (*)(Options& options, const std::string& name, const std::string& value);

// What an option does beyond being read.
enum class OptionRole {
  Setting,     // read into the options
  ChoosesHost,  // --headless, --window, --terminal: the last of them wins
  ShowsHelp,
  ShowsVersion,
};

struct OptionSpec {
  std::string_view name;  // "--video-scale"
  std::optional<std::string_view> short_name = std::nullopt;  // "-h"
  std::optional<std::string_view> argument = std::nullopt;  // "N"; a flag has none
  // A phrase without a final full stop; `literal text` and *ARGUMENT* are marked for the man page
  // and the README, and shown plainly by --help.
  std::string_view meaning;
  Hosts hosts = Hosts::Every();
  OptionRole role = OptionRole::Setting;
  bool repeatable = false;      // options with a value may be given once unless this says so
  OptionReader read = nullptr;  // a flag's reader gets an empty value
};

std::span<const OptionSpec> OptionTable();
// What no single option's reader can tell, once all are read (the video's format); throws
// BadOption.
void CheckAcrossOptions(const Options& options);
// The option called `name` (its long or short name), or nullptr.
const OptionSpec* FindOption(std::string_view name);

// The meaning's pieces, in order, each plain, literal or an argument's name.
enum class SpanStyle { Plain, Literal, Argument };
struct MarkedSpan {
  std::string_view text;
  SpanStyle style = SpanStyle::Plain;
};
std::vector<MarkedSpan> Spans(std::string_view meaning);

// The note a meaning gets when not every host takes the option: "window only"; nullopt when
// every host takes it, or when the option chooses the host itself.
std::optional<std::string> HostsNote(const OptionSpec& option);
// "the window", "the terminal or the page", ...
std::string HostsPhrase(Hosts hosts);

}  // namespace app

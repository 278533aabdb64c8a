// SPDX-License-Identifier: GPL-2.0-or-later
// The man page's options and the README's option list say what the option table says, word for
// word: each is made here from the table and compared with the file. When one differs, the
// failure shows the text the file should hold.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/option_table.hpp"

namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(SL_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The part of `text` from the line `first` to the line before the first line, after it, that
// `ends` says ends the part; empty when there is no such line.
template <typename Ends>
std::string Section(const std::string& text, const std::string& first, Ends ends) {
  std::istringstream in(text);
  std::string section;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside && line == first) inside = true;
    else if (inside && ends(line)) break;
    if (inside) section += line + "\n";
  }
  return section;
}

// --- the man page (roff) ---

std::string Roff(std::string_view text, bool literal) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += "\\e";
    else if (c == '-' && literal) escaped += "\\-";
    else escaped += c;
  }
  return escaped;
}

std::string RoffFont(std::string_view text, char font) {
  return "\\f" + std::string(1, font) + Roff(text, true) + "\\fR";
}

// "T:FILE": the names of values in italics, what is typed as it stands in bold.
std::string RoffArgument(std::string_view argument) {
  std::string roff;
  std::size_t at = 0;
  while (at < argument.size()) {
    const bool name = std::isupper(static_cast<unsigned char>(argument[at])) != 0;
    std::size_t end = at;
    while (end < argument.size() && (std::isupper(static_cast<unsigned char>(argument[end])) != 0) == name) ++end;
    roff += RoffFont(argument.substr(at, end - at), name ? 'I' : 'B');
    at = end;
  }
  return roff;
}

std::string ManEntry(const app::OptionSpec& option) {
  std::string tag;
  if (option.short_name) tag += RoffFont(*option.short_name, 'B') + ", ";
  tag += RoffFont(option.name, 'B');
  if (option.argument) tag += " " + RoffArgument(*option.argument);

  std::string meaning;
  if (const std::optional<std::string> note = app::HostsNote(option)) meaning += Roff(*note, false) + ": ";
  for (const app::MarkedSpan& span : app::Spans(option.meaning)) {
    switch (span.style) {
      case app::SpanStyle::Plain: meaning += Roff(span.text, false); break;
      case app::SpanStyle::Literal: meaning += RoffFont(span.text, 'B'); break;
      case app::SpanStyle::Argument: meaning += RoffFont(span.text, 'I'); break;
    }
  }
  meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
  // A line starting with a full stop or an apostrophe would be read as a request.
  if (meaning[0] == '.' || meaning[0] == '\'') meaning.insert(0, "\\&");
  return ".TP\n" + tag + "\n" + meaning + ".\n";
}

TEST(OptionDocs, ManPageListsTheTablesOptions) {
  std::string expected;
  for (const app::OptionSpec& option : app::OptionTable()) expected += ManEntry(option);
  const std::string page = ReadSource("packaging/silver-lagoon.6");
  ASSERT_FALSE(page.empty());
  // The entries run from the section's first .TP to the next section.
  const std::string section = Section(page, ".SH OPTIONS", [](const std::string& line) { return line.starts_with(".SH"); });
  const std::size_t entries = section.find(".TP\n");
  ASSERT_NE(entries, std::string::npos) << section;
  EXPECT_EQ(section.substr(entries), expected) << "packaging/silver-lagoon.6 should list, after its first "
                                                  ".TP under .SH OPTIONS:\n"
                                               << expected;
}

// --- the README (Markdown) ---

std::string Markdown(std::string_view text) {
  std::string escaped;
  for (const char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
  return escaped;
}

std::string ReadmeRow(const app::OptionSpec& option) {
  std::string tag;
  if (option.short_name) tag += "`" + std::string(*option.short_name) + "`, ";
  tag += "`" + std::string(option.name) + (option.argument ? " " + std::string(*option.argument) : "") + "`";

  std::string meaning;
  if (const std::optional<std::string> note = app::HostsNote(option)) meaning += *note + ": ";
  for (const app::MarkedSpan& span : app::Spans(option.meaning)) {
    switch (span.style) {
      case app::SpanStyle::Plain: meaning += Markdown(span.text); break;
      case app::SpanStyle::Literal: meaning += "`" + std::string(span.text) + "`"; break;
      case app::SpanStyle::Argument: meaning += "*" + Markdown(span.text) + "*"; break;
    }
  }
  return "| " + tag + " | " + meaning + " |\n";
}

TEST(OptionDocs, ReadmeListsTheTablesOptions) {
  std::string expected = "| option | meaning |\n|---|---|\n";
  for (const app::OptionSpec& option : app::OptionTable()) expected += ReadmeRow(option);
  const std::string readme = ReadSource("README.md");
  ASSERT_FALSE(readme.empty());
  const std::string list =
      Section(readme, "| option | meaning |", [](const std::string& line) { return !line.starts_with("|"); });
  EXPECT_EQ(list, expected) << "README.md's option list should read:\n" << expected;
}

}  // namespace

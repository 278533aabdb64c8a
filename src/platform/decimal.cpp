// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/decimal.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// Reads a number in two steps: WellFormed checks the text against the grammar, and strtod converts
// what passed. Left alone, strtod would also take leading spaces, a '+' or hexadecimal, and would
// stop quietly at trailing text. The words for infinity and nan are matched before the grammar,
// which knows digits only.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `lower` must already be in lower case, as only `text` is folded.
bool SameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// Whether `text` is whole in the grammar; strtod then reads exactly it.
bool WellFormed(std::string_view text, DecimalForm form) {
  std::size_t pos = 0;
  const auto digits = [&] {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos - start;
  };
  const std::size_t whole = digits();
  std::size_t fraction = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fraction = digits();
  }
  // "5." and ".5" pass with one digit each; "." has none and fails.
  if (whole + fraction == 0) return false;
  // In the Fixed form "1e5" stops at the 'e', so the end test below refuses it.
  if (form == DecimalForm::WithExponent && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (digits() == 0) return false;
  }
  return pos == text.size();
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text, DecimalForm form) {
  const bool negative = !text.empty() && text[0] == '-';
  // Only one '-' is taken off, so "--5" fails in WellFormed.
  const std::string_view magnitude = negative ? text.substr(1) : text;
  const double sign = negative ? -1.0 : 1.0;
  if (SameLetters(magnitude, "inf") || SameLetters(magnitude, "infinity")) return sign * HUGE_VAL;
  if (SameLetters(magnitude, "nan")) return sign * std::nan("");
  if (!WellFormed(magnitude, form)) return std::nullopt;
  // The program never sets a locale, so strtod reads '.' as the point, and it rounds correctly.
  const std::string copy(text);
  // The copy adds the closing NUL strtod needs and still has the sign.
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's decimals read exactly as std::from_chars reads them, which the native
// standard library has: the same texts accepted, the same values, bit for bit.
#include "platform/decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {
namespace {

std::optional<double> FromChars(std::string_view text, DecimalForm form) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(
      text.data(), end, value,
      form == DecimalForm::Fixed ? std::chars_format::fixed : std::chars_format::general);
  if (error != std::errc{} || stop != end || text.empty()) return std::nullopt;
  return value;
}

bool SameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ParseDecimal, ReadsWhatFromCharsReads) {
  const char* const texts[] = {
      "0", "1", "-1", "12.5", "0.1", ".5", "5.", ".", "-", "", " 1", "1 ", "+1", "1e3", "1E-3",
      "2.5e+2", "1e", "1e+", "e3", "0x10", "1,5", "00012", "3.14159265358979323846264338327950288",
      "1e308", "1e309", "-1e309", "inf", "-INF", "Infinity", "nan", "NaN", "infinit", "1..2", "1.2.3",
      "9007199254740993", "0.30000000000000004", "123456789012345678901234567890", "1e-5", "12a"};
  for (const DecimalForm form : {DecimalForm::Fixed, DecimalForm::WithExponent}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string("\"") + text + "\" " + (form == DecimalForm::Fixed ? "fixed" : "general"));
      const std::optional<double> expected = FromChars(text, form);
      const std::optional<double> got = ParseDecimal(text, form);
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (got) {
        EXPECT_TRUE(SameBits(*got, *expected)) << *got << " vs " << *expected;
      }
    }
  }
}

}  // namespace
}  // namespace platform

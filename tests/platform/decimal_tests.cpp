// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's decimals read exactly as std::from_chars reads them, which the native
// standard library has: the same texts accepted, the same values, bit for bit; beyond double's
// range they are read as infinity or zero, where from_chars refuses them.
#include "platform/decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {
namespace {

// Holds ParseDecimal against std::from_chars as the reference. FromChars boils the library's
// answer down to a value, a refusal or "out of range"; the first test compares values and refusals
// in both forms, and the second takes the numbers out of range, where the two are meant to differ.
// SameBits does the comparing in both.
struct FromCharsResult {
  std::optional<double> value;
  bool out_of_range = false;
};

FromCharsResult FromChars(std::string_view text, DecimalForm form) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(
      text.data(), end, value,
      form == DecimalForm::Fixed ? std::chars_format::fixed : std::chars_format::general);
  // from_chars stops at the first character it can't use, so "12a" and "1e" leave a rest and are
  // refused. This comes before the range check, so that a number too large with a rest after it
  // counts as refused, not as out of range.
  if (text.empty() || stop != end) return {};
  if (error == std::errc::result_out_of_range) return {std::nullopt, true};
  if (error != std::errc{}) return {};
  return {value};
}

bool SameBits(double a, double b) {
  // NaNs may differ in their bits and still count as the same. Everything else goes by bits, which
  // tells -0.0 from 0.0 where == would not.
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
      const FromCharsResult from_chars = FromChars(text, form);
      // This skips "1e309" only in the form with an exponent; in the fixed form from_chars stops
      // at the "e", and the refusal is compared below.
      if (from_chars.out_of_range) continue;  // read in the next test
      const std::optional<double> expected = from_chars.value;
      const std::optional<double> got = ParseDecimal(text, form);
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (got) {
        EXPECT_TRUE(SameBits(*got, *expected)) << *got << " vs " << *expected;
      }
    }
  }
}

TEST(ParseDecimal, ReadsNumbersBeyondDoublesRangeAsInfinityOrZero) {
  struct Case {
    std::string text;
    DecimalForm form;
    double expected;
  };
  // Without an exponent only a long row of digits leaves the range: a 1 and 400 zeros is 1e400,
  // above double's largest, about 1.8e308. The sign has to survive at both ends, as -infinity and
  // as -0.0.
  const Case cases[] = {
      {"1e309", DecimalForm::WithExponent, HUGE_VAL},   {"-1e400", DecimalForm::WithExponent, -HUGE_VAL},
      {"1e99999", DecimalForm::WithExponent, HUGE_VAL}, {"1e-400", DecimalForm::WithExponent, 0.0},
      {"-1e-400", DecimalForm::WithExponent, -0.0},     {"1" + std::string(400, '0'), DecimalForm::Fixed, HUGE_VAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Guards the table itself: a number within the range would belong in the test above.
    ASSERT_TRUE(FromChars(c.text, c.form).out_of_range) << "not a case beyond the range";
    const std::optional<double> got = ParseDecimal(c.text, c.form);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(SameBits(*got, c.expected)) << *got;
  }
}

}  // namespace
}  // namespace platform

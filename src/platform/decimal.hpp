// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decimal numbers in the command line's own grammar, the same on every standard library (some
// lack std::from_chars for double) and in every locale: what std::from_chars reads with
// chars_format::fixed (Fixed) or general (WithExponent), nothing before or after it.
// Unlike std::from_chars, a number beyond double's range is read, not refused, so that a
// caller can say it is out of range rather than no number.
#include <optional>
#include <string_view>

namespace platform {

enum class DecimalForm { Fixed, WithExponent };

// An optional '-', digits with an optional point (a digit on at least one side), then, when
// allowed, e or E with an optional sign and digits; also inf, infinity and nan in any case.
// nullopt for anything else. Too large a magnitude reads as infinity with its sign, too small
// a one as zero or the nearest subnormal, as strtod gives them.
std::optional<double> ParseDecimal(std::string_view text, DecimalForm form);

}  // namespace platform

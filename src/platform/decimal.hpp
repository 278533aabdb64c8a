// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decimal numbers in the command line's own grammar, the same on every standard library (some
// lack std::from_chars for double) and in every locale: what std::from_chars reads with
// chars_format::fixed (Fixed) or general (WithExponent), nothing before or after it.
#include <optional>
#include <string_view>

namespace platform {

enum class DecimalForm { Fixed, WithExponent };

// An optional '-', digits with an optional point (a digit on at least one side), then, when
// allowed, e or E with an optional sign and digits; also inf, infinity and nan in any case.
// nullopt for anything else and for a value out of double's range, as std::from_chars does.
std::optional<double> ParseDecimal(std::string_view text, DecimalForm form);

}  // namespace platform

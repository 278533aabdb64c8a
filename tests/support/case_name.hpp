// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Parameterised cases by name: gtest names each test after its case, and prints the case, with
// these instead of the case's raw bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

// A description as a test name: letters and digits kept, every other character '_'.
inline std::string CaseName(std::string_view description) {
  std::string name;
  for (const char c : description) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name.empty() ? "empty" : name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case by its `what`.
struct NamedByWhat {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace testing_support

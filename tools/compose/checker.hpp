// SPDX-License-Identifier: GPL-2.0-or-later
// The checkers' verdict lines: each expectation printed as ok or FAIL, and whether any failed.
#pragma once

#include <iostream>
#include <string>

namespace check {

class Checker {
 public:
  void Expect(bool ok, const std::string& what) {
    std::cout << (ok ? "  ok   " : "  FAIL ") << what << "\n";
    failed_ = failed_ || !ok;
  }
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace check

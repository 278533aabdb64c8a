// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace compose {

// Any failure of the composer: a malformed score or a module the format cannot hold.
class ComposeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace compose

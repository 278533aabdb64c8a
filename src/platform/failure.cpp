// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/failure.hpp"

#include <cstring>

namespace platform {

// Joins the caller's context to strerror's text; an empty context adds no leading colon.
Failure SystemFailure(std::string what, int error_number) {
  if (!what.empty()) what += ": ";
  return {what + std::strerror(error_number), error_number};
}

}  // namespace platform

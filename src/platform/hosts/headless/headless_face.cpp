// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/headless/headless_face.hpp"

namespace platform::hosts {

// Answers every request with nothing: no input, no picture and no delay, so a caller that does
// poll or wait returns at once.
bool HeadlessFace::watched() const { return false; }
std::int64_t HeadlessFace::present_interval_ns() const { return 0; }
void HeadlessFace::Present(const Screen&, bool) {}
FaceInput HeadlessFace::Poll() { return {}; }
void HeadlessFace::Wait(std::int64_t) {}
void HeadlessFace::ShowMessage(std::string_view) {}

}  // namespace platform::hosts

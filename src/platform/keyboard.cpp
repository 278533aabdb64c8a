// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/keyboard.hpp"

namespace platform {

// A ring of fixed size: Press writes just behind the newest key, Take removes the oldest, and
// head_ with count_ locates both.
void Keyboard::Press(Key key) {
  ++presses_;
  if (count_ == kCapacity) return;
  ring_[(head_ + count_) % kCapacity] = key;
  ++count_;
}

std::optional<Key> Keyboard::Take() {
  if (count_ == 0) {
    ++empty_takes_;
    return std::nullopt;
  }
  const Key key = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace platform

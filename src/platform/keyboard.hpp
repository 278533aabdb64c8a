// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The BIOS keyboard buffer: 15 keys; a key typed while it is full is dropped.
#include <array>
#include <cstdint>
#include <optional>

namespace platform {

struct Key {
  std::uint8_t ascii = 0;  // 0 for an extended key
  std::uint8_t scan = 0;   // the PC scan code; read only for extended keys
  friend bool operator==(const Key&, const Key&) = default;
};

// Extended keys by PC scan code.
namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
}  // namespace scan

inline constexpr Key kEscKey{27, 0x01};
inline constexpr Key kEnterKey{13, 0x1C};
inline constexpr Key kBackspaceKey{8, 0x0E};
inline constexpr Key kTabKey{9, 0x0F};
constexpr Key Extended(std::uint8_t scan_code) { return {0, scan_code}; }

class Keyboard {
 public:
  static constexpr int kCapacity = 15;

  // A key press: buffered when there is room; counted either way.
  void Press(Key key);
  std::optional<Key> Take();
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  // Grows by one on every press, buffered or dropped; a pause watches it.
  std::uint64_t presses() const { return presses_; }
  // Grows by one every time a program asks for a key and finds none.
  std::uint64_t empty_takes() const { return empty_takes_; }

 private:
  std::array<Key, kCapacity> ring_{};
  int head_ = 0;
  int count_ = 0;
  std::uint64_t presses_ = 0;
  std::uint64_t empty_takes_ = 0;
};

}  // namespace platform

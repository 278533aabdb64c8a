// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own data: the message-line count, the 768 palette components and the message
// lines, as text items read strictly in order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace display {

std::span<const std::string_view> DataTableItems();

// The number in an item such as " 21", read the way the demo's VAL did: blanks before it are
// skipped, reading stops at the first character that is not part of it, and 0 when there is none.
std::int16_t NumberValue(std::string_view item);

class DataTableReader {
 public:
  std::string Next();  // past the end: an empty text (the stored table never runs out)

 private:
  std::size_t next_ = 0;
};

}  // namespace display

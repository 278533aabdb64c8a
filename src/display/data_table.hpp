#pragma once
// The program's own data: the message-line count, the 768 palette components and the message
// lines, as text items read strictly in order.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace display {

std::span<const std::string_view> DataTableItems();

class DataTableReader {
 public:
  std::string Next();  // past the end: an empty text (the stored table never runs out)

 private:
  std::size_t next_ = 0;
};

}  // namespace display

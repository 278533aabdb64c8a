/*
 * Supplies an empty item list and empty text for each read.
 */
#include "display/data_table.hpp"

// STUB
namespace display {
std::span<const std::string_view> DataTableItems() { return {}; }
std::string DataTableReader::Next() { return {}; }
}  // namespace display

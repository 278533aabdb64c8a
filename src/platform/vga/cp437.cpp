#include "platform/vga/cp437.hpp"

namespace platform::vga {

char32_t Cp437ToUnicode(std::uint8_t code) { return code == 0 ? U' ' : code; }  // STUB
void AppendUtf8(std::string& out, char32_t c) { out.push_back(static_cast<char>(c)); }  // STUB

}  // namespace platform::vga

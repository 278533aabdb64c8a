/*
 * Gives default options for any arguments, and an empty help text.
 */
#include "command_line.hpp"

// STUB
namespace app {
ParseResult ParseCommandLine(const std::vector<std::string>&) { return Options{}; }
std::string HelpText() { return {}; }
}  // namespace app

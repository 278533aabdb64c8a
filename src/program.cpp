#include "program.hpp"

// STUB
namespace app {
int RunProgram(const Options&) { return 0; }
}  // namespace app

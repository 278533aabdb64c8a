#include "flow/setup_dialogue.hpp"

// STUB
namespace flow {
void RunSetupDialogue(display::Display&, DemoState&) {}
}  // namespace flow

// The platform knowing the demo.
#include "display/display.hpp"

#include "platform/hosts/headless_host.hpp"

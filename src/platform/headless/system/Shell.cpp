#include "platform/Overrides.h"

namespace platform {

// Headless, a shell call goes nowhere unless a handler takes it.
void SystemShellOpen(const std::string&, const std::string&, const std::string&, const std::string&, int) {}

}  // namespace platform

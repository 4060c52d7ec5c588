#include "platform/Process.h"

#include "platform/Overrides.h"

namespace platform {

// Headless, nothing stands behind the overrides: no command line, no
// console, no session that ends.
std::string SystemCommandLine() { return ""; }
void SystemWriteConsoleLine(const std::string&) {}
bool SystemSessionEnding() { return false; }

void WatchSessionEnd() {}

}  // namespace platform

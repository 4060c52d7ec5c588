#include "platform/Process.h"

#include "platform/Cp1252.h"
#include "platform/Overrides.h"

namespace platform {

// Headless, nothing stands behind the overrides: no command line, no
// console, no session that ends.
std::string SystemCommandLine() { return ""; }
void SystemWriteConsoleLine(const std::string&) {}
bool SystemSessionEnding() { return false; }

std::string AnsiFromUtf8(const std::string& utf8) { return Utf8ToCp1252(utf8).value_or(""); }
std::string Utf8FromAnsi(const std::string& ansi) { return Cp1252ToUtf8(ansi); }

void WatchSessionEnd() {}

}  // namespace platform

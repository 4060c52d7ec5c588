// What an unattended run asks of the system: the command line, the console of
// the program that started it, and the end of the session. A system service,
// implemented in each system backend.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The whole command line, program name first, as the system keeps it
// (GetCommandLineW), in UTF-8: converted once, here. Headless: what a test
// set with OverrideCommandLine, else "".
std::string CommandLine();
void OverrideCommandLine(const std::string& utf8);

// One line to the console of the program that started this one, when there
// is one (AttachConsole(ATTACH_PARENT_PROCESS), tried once): UTF-16 to a
// console, UTF-8 to a redirected output. Headless: to the handler a test set
// with OverrideConsoleOutput, else nowhere.
void WriteConsoleLine(const std::string& utf8);
void OverrideConsoleOutput(std::function<void(const std::string&)> handler);

// A program that shows no window is not told that the system's session ends
// (log-off, shut-down) unless it has one: this makes a hidden one that notes
// WM_ENDSESSION. Headless: nothing.
void WatchSessionEnd();
// Lets the system's messages to that window through; true once the session
// is ending. Headless: what the handler a test set with OverrideSessionEnding
// answers, else false.
bool SessionEnding();
void OverrideSessionEnding(std::function<bool()> handler);

}  // namespace platform

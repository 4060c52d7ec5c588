// The system services that tests (and the headless window layer) may replace:
// the clock, the shell, the program file, the temporary folder, the command
// line, the console and the end of the session. The override checks are kept
// once, in Overrides.cpp, which answers the interfaces of Clock.h, Shell.h,
// Files.h and Process.h and calls the system backend, which gives these, when
// no override stands.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

uint32_t SystemMilliseconds();
void SystemShellOpen(const std::string& verb, const std::string& file, const std::string& parameters,
                     const std::string& folder, int showCommand);
std::string SystemProgramFilePath();
std::string SystemTempFolder();
std::string SystemCommandLine();
void SystemWriteConsoleLine(const std::string& utf8);
bool SystemSessionEnding();

}  // namespace platform

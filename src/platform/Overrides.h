// The system services that tests (and the headless window layer) may replace:
// the clock, the shell, the program file, the temporary folder, the command
// line, the console, the end of the session and the code page of archive
// texts (dad's --code-page). The override checks are kept once, in
// Overrides.cpp, which answers the interfaces of Clock.h, Shell.h, Files.h,
// Process.h and Text.h and calls the system backend, which gives these, when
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
std::string SystemArchiveTextToUtf8(const std::string& text);
std::string SystemUtf8ToArchiveText(const std::string& utf8);

}  // namespace platform

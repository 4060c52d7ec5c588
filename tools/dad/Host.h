// What dad asks of the system it runs on beyond files (HostFiles.h): its
// arguments, its own path, the environment and the terminal. One
// implementation per system, under the same name: posix/Host.cpp (Linux) and
// win32/Host.cpp (dad.exe). The password prompt without echo, AskTerminal,
// is declared in Password.h and has its Windows form in win32/Host.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dad {

// The arguments after the program name, in UTF-8. Windows gives them in
// UTF-16 (GetCommandLineW), whatever the code pages; `argv` is used on Linux.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The stub pack takes when neither --stub nor OMBRIX_STUB names one: on Linux
// the one installed with dad (InstalledStubPath), on Windows ombrix.exe in
// dad.exe's own folder.
std::string BundledStubPath();

// An environment variable in UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentText(const char* name);

// Readies the standard streams to carry dad's output byte for byte as on
// Linux (Windows: no CR before LF; UTF-8 on a console) and says whether the
// standard error is a terminal that can show the progress bar.
bool PrepareStandardStreams();

// The terminal's width in columns; 80 when it cannot be asked.
size_t TerminalColumns();

}  // namespace dad

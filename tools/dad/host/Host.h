// What dad asks of the system it runs on beyond files (HostFiles.h): its
// arguments, its own path, the environment and the terminal. One
// implementation per system, under the same name: posix/Host.cpp (Linux) and
// win32/Host.cpp (dad.exe).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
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
// The stub installed with dad on Linux: bin/dad -> share/ombrix/i686/ombrix.exe.
std::string InstalledStubPath(const std::string& programHostPath);

// An environment variable in UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentText(const char* name);

// Readies the standard streams to carry dad's output byte for byte as on
// Linux (Windows: no CR before LF; UTF-8 on a console) and says whether the
// standard error is a terminal that can show the progress bar.
bool PrepareStandardStreams();

// Reads a line from the terminal with echo off (Linux: /dev/tty; dad.exe: the
// console); nothing when there is no terminal to ask on.
std::optional<std::string> AskTerminal(const std::string& prompt);

// The terminal's width in columns; 80 when it cannot be asked.
size_t TerminalColumns();

// A fault of the system dad runs on, not of the archive (too many open
// files, say): dad stops with it, exit status 2.
class HostFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reason the last system call failed, in words.
std::string LastSystemError();
// Whether the last system call failed for want of file descriptors or handles.
bool LastErrorIsOutOfFiles();
// How many more files dad may have open at once; a large number where the
// system sets no low limit.
int OpenFilesLeft();

// From now on `interrupted` is called on a thread of its own with the exit
// status when dad is interrupted: SIGINT, SIGTERM, SIGHUP (128 + the signal's
// number); in dad.exe Ctrl-C and Ctrl-Break (130) and the console closed or
// the session ending (143). It ends dad with EndNow. Once per process.
void WhenInterrupted(void (*interrupted)(int status));

// Writes `message` to the standard error as it is and ends dad at once.
[[noreturn]] void EndNow(int status, const std::string& message);

// Lets about a millisecond pass.
void PauseBriefly();

}  // namespace dad

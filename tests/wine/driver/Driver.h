// The test driver: a console program that starts the extractor, finds its
// windows and works them the way a person would, one command per line.
#pragma once

#include <windows.h>

#include "Waits.h"

#include <string>
#include <vector>

namespace driver {

// The program under test and the windows found for it.
struct Target {
  PROCESS_INFORMATION process{};
  HWND main = nullptr;  // the visible top-level window that is not a message box
  HWND box = nullptr;   // the message box found by the last "box" command
  // Set once it has shown a top-level window other than a message box
  // (hook/WindowShown.h); null when that could not be watched.
  HANDLE windowShown = nullptr;
};

// Waits: polls until `done` holds or `ms` pass; true when it held.
template <class Check>
bool PollFor(DWORD ms, Check done) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

// After the command "unicode", texts in commands and replies are UTF-8, and
// the driver starts the program, reads window texts and types through the
// wide API; before it, they are CP1252 and go through the ANSI API, which
// converts them with the system's code page as an ANSI program's would.
extern bool unicodeTexts;
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// Process and windows (Target.cpp).
// With `output`, the program's standard output and error go to that file.
bool StartProgram(Target& target, const std::string& commandLine, const std::string& output = "");
// Waits up to `ms` for the program to end, watching the window list: the
// class of the first visible window it showed, or "" when it showed none.
std::string WatchWindowsUntilExit(const Target& target, DWORD ms);
// Whether it has shown a top-level window other than a message box since its
// start, however briefly.
bool ShowedWindow(const Target& target);
bool Running(const Target& target);
HWND FindMainWindow(DWORD pid);
HWND FindMessageBox(DWORD pid);
// A top-level window of the process, shown or not.
HWND FindAnyWindow(DWORD pid);
// A control of the main window by its id (0: the main window itself).
HWND FindControl(const Target& target, int id);
std::string WindowText(HWND window);
std::string WindowClass(HWND window);
// Lets the target handle what it was sent and posted before we look again.
void Settle(const Target& target);
// The processes `parent` started, all or by their program's name.
std::vector<DWORD> ChildProcesses(DWORD parent, const std::string& exeName, std::vector<std::string>* names = nullptr);
void EndChildren(DWORD parent);

// Input (Input.cpp).
enum class KeyPhase { DownAndUp, Down, Up };
bool PressKeys(const Target& target, const std::string& keys, KeyPhase phase);
// Types `text` as key presses, into whatever control has the focus.
bool TypeKeys(const Target& target, const std::string& text);
bool ClickAt(HWND control);
// A left click at a point of the control's client area.
bool ClickAtPoint(HWND control, POINT client);
void TypeText(HWND edit, const std::string& text);

}  // namespace driver

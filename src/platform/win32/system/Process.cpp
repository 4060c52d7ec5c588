/*
 * Gives the program its command line as UTF-8, writes lines to the console and notices when the
 * Windows session ends. ConsoleOutput settles the output handle once, and SystemWriteConsoleLine
 * writes UTF-16 to a real console or UTF-8 bytes to a file or pipe. WatchSessionEnd must be called
 * before SystemSessionEnding, since only its hidden window hears of the session's end.
 * SystemSessionEnding then pumps the thread's queue so that window's WM_ENDSESSION can set the
 * shared flag, and reads it.
 */
#include "platform/Process.h"

#include <windows.h>

#include "platform/Overrides.h"
#include "platform/win32/system/WideText.h"

namespace platform {

namespace {

// Output redirected to a file or a pipe (`ombrix.exe /S > out.txt`) is used as
// given; otherwise the parent's console, attached on the first line. Null when
// there is neither.
HANDLE ConsoleOutput() {
  // The lambda runs on the first call only, so the console is attached at most once and later
  // calls reuse the handle.
  static HANDLE output = [] {
    HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type = given && given != INVALID_HANDLE_VALUE ? GetFileType(given) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return given;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return HANDLE{nullptr};
    // CONOUT$ names the console just attached; a failed open leaves output off, as when there is
    // no console.
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    return console == INVALID_HANDLE_VALUE ? HANDLE{nullptr} : console;
  }();
  return output;
}

bool sessionEnding = false;

LRESULT CALLBACK SessionWatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // TRUE lets the session go on ending.
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    // A false wParam means the end was called off, so the flag stays as it was.
    if (wParam) sessionEnding = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::string SystemCommandLine() { return win32::Utf8(GetCommandLineW()); }

void SystemWriteConsoleLine(const std::string& utf8) {
  HANDLE output = ConsoleOutput();
  if (!output) return;
  DWORD mode = 0, written = 0;
  // GetConsoleMode succeeds only on a console handle; a file or pipe takes the UTF-8 bytes as they
  // are.
  if (GetConsoleMode(output, &mode)) {
    const std::wstring line = win32::Wide(utf8 + "\r\n");
    WriteConsoleW(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  } else {
    const std::string line = utf8 + "\r\n";
    WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

void WatchSessionEnd() {
  WNDCLASSW watch{};
  watch.lpfnWndProc = SessionWatchProc;
  watch.hInstance = GetModuleHandleW(nullptr);
  watch.lpszClassName = L"OmbrixSessionWatch";
  RegisterClassW(&watch);
  // Top-level (a message-only window is not told), never shown.
  CreateWindowExW(0, watch.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, watch.hInstance, nullptr);
}

bool SystemSessionEnding() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  return sessionEnding;
}

}  // namespace platform

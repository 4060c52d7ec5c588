#include "platform/Process.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

// UTF-16 text in a vector: std::wstring would bring the library's prebuilt
// wide-string members, some 35 KB of the 32-bit stub.
using WideText = std::vector<wchar_t>;

WideText Wide(const std::string& text, UINT codePage) {
  const int size = static_cast<int>(text.size());
  WideText wide(static_cast<size_t>(size > 0 ? MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0) : 0));
  if (!wide.empty()) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Narrow(const wchar_t* wide, int size, UINT codePage) {
  std::string text(static_cast<size_t>(size > 0 ? WideCharToMultiByte(codePage, 0, wide, size, nullptr, 0, nullptr, nullptr) : 0),
                   '\0');
  if (!text.empty()) WideCharToMultiByte(codePage, 0, wide, size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  return text;
}

std::string Narrow(const WideText& wide, UINT codePage) {
  return Narrow(wide.data(), static_cast<int>(wide.size()), codePage);
}

std::string& OverriddenCommandLine() {
  static std::string text;
  return text;
}

std::function<void(const std::string&)>& ConsoleHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// Output redirected to a file or a pipe (`ombrix.exe /S > out.txt`) is used as
// given; otherwise the parent's console, attached on the first line. Null when
// there is neither.
HANDLE ConsoleOutput() {
  static HANDLE output = [] {
    HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type = given && given != INVALID_HANDLE_VALUE ? GetFileType(given) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return given;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return HANDLE{nullptr};
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    return console == INVALID_HANDLE_VALUE ? HANDLE{nullptr} : console;
  }();
  return output;
}

std::function<bool()>& SessionHandler() {
  static std::function<bool()> handler;
  return handler;
}

bool sessionEnding = false;

LRESULT CALLBACK SessionWatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (wParam) sessionEnding = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::string CommandLine() {
  if (!OverriddenCommandLine().empty()) return OverriddenCommandLine();
  const wchar_t* line = GetCommandLineW();
  return Narrow(line, lstrlenW(line), CP_UTF8);
}

void OverrideCommandLine(const std::string& utf8) { OverriddenCommandLine() = utf8; }

std::string AnsiFromUtf8(const std::string& utf8) { return Narrow(Wide(utf8, CP_UTF8), CP_ACP); }
std::string Utf8FromAnsi(const std::string& ansi) { return Narrow(Wide(ansi, CP_ACP), CP_UTF8); }

void WriteConsoleLine(const std::string& utf8) {
  if (ConsoleHandler()) {
    ConsoleHandler()(utf8);
    return;
  }
  HANDLE output = ConsoleOutput();
  if (!output) return;
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(output, &mode)) {
    WideText line = Wide(utf8 + "\r\n", CP_UTF8);
    WriteConsoleW(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  } else {
    const std::string line = utf8 + "\r\n";
    WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

void OverrideConsoleOutput(std::function<void(const std::string&)> handler) { ConsoleHandler() = std::move(handler); }

void WatchSessionEnd() {
  WNDCLASSW watch{};
  watch.lpfnWndProc = SessionWatchProc;
  watch.hInstance = GetModuleHandleW(nullptr);
  watch.lpszClassName = L"OmbrixSessionWatch";
  RegisterClassW(&watch);
  // Top-level (a message-only window is not told), never shown.
  CreateWindowExW(0, watch.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, watch.hInstance, nullptr);
}

bool SessionEnding() {
  if (SessionHandler()) return SessionHandler()();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  return sessionEnding;
}

void OverrideSessionEnding(std::function<bool()> handler) { SessionHandler() = std::move(handler); }

}  // namespace platform

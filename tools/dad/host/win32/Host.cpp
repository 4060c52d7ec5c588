// dad.exe's arguments, program folder, environment and console, and the
// password prompt on the console.
#include "dad/host/Host.h"

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dad/host/win32/WideText.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace dad {

using win32::Utf8;
using win32::Wide;

namespace {

// What dad changed on the console, put back when it ends, by Ctrl-C too: the
// output code page, the error stream's mode and, during the prompt, the
// input's echo.
UINT savedOutputCodePage = 0;
HANDLE savedErrorHandle = INVALID_HANDLE_VALUE;
DWORD savedErrorMode = 0;
HANDLE promptInput = INVALID_HANDLE_VALUE;
DWORD promptInputMode = 0;

// Each piece is put back only if it was saved, so a call before anything changed only flushes. The
// same function runs at exit and from the Ctrl handler.
void PutConsoleBack() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (promptInput != INVALID_HANDLE_VALUE) SetConsoleMode(promptInput, promptInputMode);
  if (savedErrorHandle != INVALID_HANDLE_VALUE) SetConsoleMode(savedErrorHandle, savedErrorMode);
  if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
}

BOOL WINAPI OnConsoleEnding(DWORD) {
  PutConsoleBack();
  return FALSE;  // on to the default handler, which ends dad
}

// Registers the restore once, however many callers ask: through atexit for a normal exit, and
// through the Ctrl handler for console events.
void PutConsoleBackAtEnd() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  std::atexit(PutConsoleBack);
  SetConsoleCtrlHandler(OnConsoleEnding, TRUE);
}

// A handle is a console exactly when GetConsoleMode succeeds on it; a redirected stream fails
// here.
bool IsConsole(HANDLE handle, DWORD& mode) { return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode); }

void WriteConsoleText(HANDLE console, const std::wstring& text) {
  DWORD written = 0;
  WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

// Rebuilds the arguments from the wide command line so that names outside the ANSI code page
// survive as UTF-8. argv is used only if that parsing fails. Index 0, the program, is skipped
// either way.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

// Grows the buffer until the module path fits. GetModuleFileNameW returns the buffer's size when
// it truncates, so only a length below the size is whole. Example: a 300-character path is cut at
// 260, then fits in 520.
std::string BundledStubPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "ombrix.exe";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Keeps the folder with its trailing separator. With no separator, npos + 1 is 0 and the whole
  // name goes, which leaves a bare ombrix.exe.
  path.erase(path.find_last_of(L"\\/") + 1);
  return Utf8(path + L"ombrix.exe");
}

std::optional<std::string> EnvironmentText(const char* name) {
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  if (!value) return std::nullopt;
  return Utf8(value);
}

bool PrepareStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  // Binary mode stops the C runtime from turning \n into \r\n, so UTF-8 bytes and the bar's
  // control sequences pass through unchanged.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  DWORD outputMode = 0, errorMode = 0;
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  const bool outputConsole = IsConsole(GetStdHandle(STD_OUTPUT_HANDLE), outputMode);
  const bool errorConsole = IsConsole(error, errorMode);
  // When neither stream is a console, output goes to files or pipes, the code page is left as it
  // is, and the result is false.
  if (!outputConsole && !errorConsole) return false;
  PutConsoleBackAtEnd();
  // The code page is saved before it is changed so that PutConsoleBack can restore it.
  savedOutputCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  // Only standard output is a console: it gets UTF-8, but the bar draws on the error stream, so
  // the result is still false.
  if (!errorConsole) return false;
  // The bar redraws its line with ESC [K, which a console takes with virtual
  // terminal processing (Windows 10 on); without it, no bar.
  savedErrorHandle = error;
  savedErrorMode = errorMode;
  return SetConsoleMode(error, errorMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Uses the visible window's width, not the buffer's, counted inclusively: Left 0 and Right 119
  // give 120 columns. A redirected error stream falls through to 80.
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) && info.srWindow.Right > info.srWindow.Left) {
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
  return 80;
}

std::optional<std::string> AskTerminal(const std::string& prompt) {
  // CONIN$ and CONOUT$ reach the console itself even when the standard streams are redirected, so
  // a prompt works while data flows through pipes.
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (!IsConsole(input, mode) || output == INVALID_HANDLE_VALUE) {
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return std::nullopt;
  }
  PutConsoleBackAtEnd();
  // The mode is saved before echo goes off, so an interrupt during the prompt turns echo back on.
  promptInputMode = mode;
  promptInput = input;
  // Line input lets the user edit the line; processed input keeps Ctrl-C an event rather than a
  // typed character.
  SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  WriteConsoleText(output, Wide(prompt));
  std::wstring line;
  wchar_t c;
  DWORD got = 0;
  bool ended = false;
  // Reads one character at a time up to the newline. A failed read or the end of input stops the
  // loop with ended still false.
  while (ReadConsoleW(input, &c, 1, &got, nullptr) && got == 1) {
    if (c == L'\n') {
      ended = true;
      break;
    }
    line += c;
  }
  SetConsoleMode(input, mode);
  promptInput = INVALID_HANDLE_VALUE;
  // The line end the silent input did not show.
  WriteConsoleText(output, L"\r\n");
  CloseHandle(input);
  CloseHandle(output);
  // No line end and nothing typed means the input ended. An empty typed line instead returns an
  // empty string.
  if (!ended && line.empty()) return std::nullopt;
  // Line input ends a line with \r\n, and the \r is dropped here.
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  return Utf8(line);
}

void (*onInterrupted)(int) = nullptr;

// Ctrl-C and Ctrl-Break give 130, and other console events 143, the shell's 128 + signal codes for
// SIGINT and SIGTERM. Returning TRUE ends the handler chain here.
BOOL WINAPI OnInterrupted(DWORD event) {
  const bool typed = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  onInterrupted(typed ? 130 : 143);
  return TRUE;
}

// Called after PrepareStandardStreams' handler was set, so called before it.
void WhenInterrupted(void (*interrupted)(int status)) {
  // Only the first callback is kept; later calls change nothing.
  if (onInterrupted) return;
  onInterrupted = interrupted;
  SetConsoleCtrlHandler(OnInterrupted, TRUE);
}

void EndNow(int status, const std::string& message) {
  // PutConsoleBack comes first because ExitProcess does not return. The message goes to the handle
  // directly with WriteFile.
  PutConsoleBack();
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
  ExitProcess(static_cast<UINT>(status));
}

void PauseBriefly() { Sleep(1); }

std::string LastSystemError() {
  wchar_t* text = nullptr;
  const DWORD error = GetLastError();
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // Without a system text the code itself is named, as in "system error 5".
  std::string words = text ? Utf8(text) : "system error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  return words;
}

bool LastErrorIsOutOfFiles() { return GetLastError() == ERROR_TOO_MANY_OPEN_FILES; }

// Windows sets no low limit on the handles a process holds.
int OpenFilesLeft() { return 1 << 20; }

}  // namespace dad

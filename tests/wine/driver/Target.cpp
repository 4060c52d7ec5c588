// Finding the program's windows and processes from outside it.
#include "Driver.h"

#include <tlhelp32.h>  // after windows.h, which it needs

#include <cstdio>

#include "hook/WindowShown.h"

namespace driver {

bool unicodeTexts = false;

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                      wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  std::string utf8(wide.size() * 3, '\0');
  utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                      utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

namespace {

constexpr int kStartRetries = 2;

// The command line in the form the driver's texts are in (UTF-8 after
// "unicode", else CP1252); CreateProcess may write into it. Suspended, so
// that its windows are watched from its first (StartWatched).
bool CreateTarget(Target& target, const std::string& commandLine, HANDLE output) {
  const BOOL inherit = output != INVALID_HANDLE_VALUE;
  if (unicodeTexts) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (inherit) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = startup.hStdError = output;
    }
    std::wstring line = Wide(commandLine);
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                          &target.process) != FALSE;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (inherit) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
  }
  std::string line = commandLine;
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &target.process) != FALSE;
}

// Lets the suspended program run, its windows' shows hooked first.
void StartWatched(Target& target) {
  const std::wstring name = WindowShownEventName(target.process.dwProcessId);
  HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  if (shown && HookWindowShown(target.process.dwThreadId)) {
    target.windowShown = shown;
  } else if (shown) {
    CloseHandle(shown);
  }
  ResumeThread(target.process.hThread);
}

}  // namespace

bool StartProgram(Target& target, const std::string& commandLine, const std::string& output) {
  if (target.windowShown) CloseHandle(target.windowShown);
  target = Target{};
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!output.empty()) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    file =
        unicodeTexts
            ? CreateFileW(Wide(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr)
            : CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
  }
  bool started = CreateTarget(target, commandLine, file);
  // ERROR_INTERNAL_ERROR is Wine's word for a new process that died before it
  // had finished starting (nothing of the program has run yet): Wine 8 does
  // so now and then. The start is tried again, saying so on standard error,
  // where Wine's own "err:" lines for it stand just before.
  for (int retry = 1; !started && GetLastError() == ERROR_INTERNAL_ERROR && retry <= kStartRetries; ++retry) {
    fprintf(stderr,
            "wine_driver: the start of %s failed in Wine (error %lu, the new process died while starting);"
            " starting it again (%d of %d)\n",
            commandLine.c_str(), GetLastError(), retry, kStartRetries);
    fflush(stderr);
    started = CreateTarget(target, commandLine, file);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (started) StartWatched(target);
  return started;
}

bool Running(const Target& target) {
  return target.process.hProcess && WaitForSingleObject(target.process.hProcess, 0) == WAIT_TIMEOUT;
}

std::string WindowText(HWND window) {
  if (unicodeTexts) {
    std::wstring text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
  }
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT got = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  return text;
}

std::string WindowClass(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

namespace {

struct TopLevelSearch {
  DWORD pid;
  bool wantBox;
  bool hiddenToo = false;  // then boxes and others alike
  HWND found = nullptr;
};

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TopLevelSearch*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search.pid) return TRUE;
  if (!search.hiddenToo) {
    if (!IsWindowVisible(window)) return TRUE;
    if ((WindowClass(window) == "#32770") != search.wantBox) return TRUE;
  }
  search.found = window;
  return FALSE;
}

HWND FindTopLevel(DWORD pid, bool wantBox) {
  TopLevelSearch search{pid, wantBox};
  EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ControlSearch {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK VisitChild(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<ControlSearch*>(data);
  if (GetDlgCtrlID(window) != search.id) return TRUE;
  search.found = window;
  return FALSE;
}

std::string BaseName(const char* path) {
  std::string name = path;
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

HWND FindMainWindow(DWORD pid) { return FindTopLevel(pid, false); }

std::string WatchWindowsUntilExit(const Target& target, DWORD ms) {
  std::string seen;
  PollFor(ms, [&] {
    for (bool box : {false, true})
      if (HWND window = FindTopLevel(target.process.dwProcessId, box)) seen = WindowClass(window);
    return !seen.empty() || !Running(target);
  });
  return seen;
}

bool ShowedWindow(const Target& target) {
  return target.windowShown && WaitForSingleObject(target.windowShown, 0) == WAIT_OBJECT_0;
}

HWND FindMessageBox(DWORD pid) { return FindTopLevel(pid, true); }

HWND FindAnyWindow(DWORD pid) {
  TopLevelSearch search{pid, false, true};
  EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindControl(const Target& target, int id) {
  if (!target.main || !IsWindow(target.main)) return nullptr;
  if (id == 0) return target.main;
  // Controls sit on the main window or on its panel: search every descendant.
  ControlSearch search{id};
  EnumChildWindows(target.main, VisitChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Settle(const Target& target) {
  // A sent message is handled once the target looks at its queue again, which
  // it does after it has handled what came before; twice, for what the first
  // round set off (a focus move posts more messages). Then the idle event,
  // which Wine sets only while the main thread waits on an empty queue, paints
  // included. Key presses can still be on their way through Wine when the
  // target first looks idle (a shift+tab was once missed by the emulated
  // 32-bit run), so the short pause before each round stays; commands whose
  // effect can be seen wait for it as well (keys: the typed characters).
  // A target busy with a run pumps without ever waiting; there the answered
  // WM_NULL is all there is to wait for.
  constexpr DWORD kBusyMs = 1000;
  for (int round = 0; round < 2; ++round) {
    Sleep(40);
    DWORD_PTR ignored = 0;
    if (!Running(target) || !target.main || !IsWindow(target.main)) return;
    SendMessageTimeoutA(target.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    WaitForInputIdle(target.process.hProcess, kBusyMs);
  }
}

namespace {

// When a process was created, or 0 when it cannot be asked (it is gone).
ULONGLONG CreationTime(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  const BOOL known = GetProcessTimes(process, &created, &exited, &kernel, &user);
  CloseHandle(process);
  return known ? (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime : 0;
}

}  // namespace

// A process id is used again once its process is gone, so a process made
// before `parent` under the same id (Wine's services.exe, or a desktop that
// an ended program brought up) names it as its parent too: only those made
// after it are its children.
std::vector<DWORD> ChildProcesses(DWORD parent, const std::string& exeName, std::vector<std::string>* names) {
  std::vector<DWORD> found;
  const ULONGLONG parentCreated = CreationTime(parent);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent || entry.th32ProcessID == parent) continue;
    const std::string name = BaseName(entry.szExeFile);
    if (!exeName.empty() && lstrcmpiA(name.c_str(), exeName.c_str()) != 0) continue;
    const ULONGLONG created = CreationTime(entry.th32ProcessID);
    if (parentCreated != 0 && created != 0 && created < parentCreated) continue;
    found.push_back(entry.th32ProcessID);
    if (names) names->push_back(name);
  }
  CloseHandle(snapshot);
  return found;
}

void EndChildren(DWORD parent) {
  for (DWORD child : ChildProcesses(parent, "")) {
    EndChildren(child);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, child)) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
  }
}

}  // namespace driver

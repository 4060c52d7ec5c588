/*
 * Runs inside the started program: the thread hook set by HookWindowShown watches each sent
 * WM_SHOWWINDOW, and when a top-level window other than a message box is being shown, it sets the
 * event the driver made for that process.
 */
#include "WindowShown.h"

namespace {

// Set on load, because SetWindowsHookExW needs this DLL's handle to load the hook into the
// program.
HMODULE hookModule = nullptr;

bool IsMessageBox(HWND window) {
  char name[8] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpA(name, "#32770") == 0;
}

// Runs in the program, before its window procedure sees each sent message.
LRESULT CALLBACK NoteShownWindow(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_SHOWWINDOW && message->wParam &&
      !(GetWindowLongPtrW(message->hwnd, GWL_STYLE) & WS_CHILD) && !IsMessageBox(message->hwnd)) {
    // Opening fails when the driver made no event, and then nothing is set.
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, WindowShownEventName(GetCurrentProcessId()).c_str())) {
      SetEvent(event);
      CloseHandle(event);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) hookModule = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HHOOK HookWindowShown(DWORD threadId) {
  return SetWindowsHookExW(WH_CALLWNDPROC, NoteShownWindow, hookModule, threadId);
}

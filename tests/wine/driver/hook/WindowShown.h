// Whether a program the driver started has shown a window. Polling the window
// list misses a window that is shown and gone again within a poll; a hook in
// the program's own thread sees every show. It lives in wine_window_hook.dll
// beside the driver, which the system loads into the program.
#pragma once

#include <windows.h>

#include <string>

// The event the hook sets once a top-level window of process `pid`, other than
// a message box, becomes visible; the driver makes it before the program runs.
inline std::wstring WindowShownEventName(DWORD pid) { return L"ombrix-driver-window-shown-" + std::to_wstring(pid); }

// Hooks the thread `threadId` (a program's main thread, started suspended).
// Null when the hook cannot be set.
extern "C" HHOOK HookWindowShown(DWORD threadId);

// The common controls' progress bar, smooth, 0 to 100.
#include "platform/win32/Native.h"  // first: brings windows.h, which the headers below need

#include <commctrl.h>

namespace platform::win32 {

namespace {

// A themed bar ignores PBM_SETBARCOLOR. Without a common controls 6 manifest
// Windows draws it classic anyway; Wine themes it regardless, so the theme is
// switched off here (uxtheme.dll is looked up: it may be absent).
void DropTheme(HWND hwnd) {
  using SetWindowThemeProc = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
  if (uxtheme == nullptr) return;
  auto setTheme =
      reinterpret_cast<SetWindowThemeProc>(reinterpret_cast<void (*)()>(GetProcAddress(uxtheme, "SetWindowTheme")));
  if (setTheme != nullptr) setTheme(hwnd, L" ", L" ");  // an unknown theme: none
}

class ProgressBar : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    CreateSystem(PROGRESS_CLASSW, CommonStyle() | PBS_SMOOTH, 0, parent);
    if (hwnd_ == nullptr) return;
    DropTheme(hwnd_);
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
    ApplyColors();
    ApplyProgress();
  }

 protected:
  void ApplyColors() override {
    SendMessageW(hwnd_, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ResolveColor(control_.BarColor())));
  }

  // The control shows positions above its range as a full bar.
  void ApplyProgress() override { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(control_.Position()), 0); }
};

}  // namespace

std::unique_ptr<Native> NewProgressBar(Control& control) { return std::make_unique<ProgressBar>(control); }

}  // namespace platform::win32

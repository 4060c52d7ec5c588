// The common controls' progress bar, smooth, 0 to 100.
#include <windows.h>
// (windows.h first: the headers below rely on it)
#include <commctrl.h>

#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

class ProgressBar : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    CreateSystem(PROGRESS_CLASSA, CommonStyle() | PBS_SMOOTH, 0, parent);
    SendMessageA(hwnd_, PBM_SETRANGE32, 0, 100);
    ApplyColors();
    ApplyProgress();
  }

 protected:
  void ApplyColors() override {
    SendMessageA(hwnd_, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ResolveColor(control_.BarColor())));
  }

  // The control shows positions above its range as a full bar.
  void ApplyProgress() override { SendMessageA(hwnd_, PBM_SETPOS, static_cast<WPARAM>(control_.Position()), 0); }
};

}  // namespace

std::unique_ptr<Native> NewProgressBar(Control& control) { return std::make_unique<ProgressBar>(control); }

}  // namespace platform::win32

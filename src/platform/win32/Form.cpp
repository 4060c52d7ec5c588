// The top-level window: caption, outer bounds, no maximize box when asked,
// aligned children, focus kept across activation, and the close protocol: a
// close request is answered with a quit message, so the window is destroyed
// only after the message loop has seen it (see Application.cpp).
#include "platform/win32/Drawing.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

class Form : public Native {
 public:
  using Native::Native;

  void Create(HWND) override { CreateOwn(kFormClass, FrameStyle(), 0, nullptr); }

 protected:
  bool OwnDrawn() const override { return true; }

  void Draw(HDC dc, const RECT& client) override { FillColor(dc, client, ResolveColor(control_.Color())); }

  void ApplyStyle() override {
    SetWindowLongPtrW(hwnd_, GWL_STYLE,
                      static_cast<LONG_PTR>(FrameStyle() | (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE)));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SIZE:
        StoreOuterBounds();
        Realign();
        return 0;
      case WM_MOVE: StoreOuterBounds(); return 0;
      case WM_SYSCOMMAND:
        // A maximize from the system menu or a title-bar double click.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE && !control_.MaximizeBox()) return 0;
        break;
      case WM_CLOSE: PostQuitMessage(0); return 0;
      case WM_ENDSESSION:
        // Windows is going down: the program is told and marked as ending, and
        // everything is released as a close would. Inside a pump a handler is
        // still at work on the window and what it holds; the message loop then
        // destroys the window once control is back in it.
        if (wParam) {
          Fire(control_.OnEndSession);
          MarkEnding();
          if (!InsidePump()) {
            DestroyWindow(hwnd_);
            // A message loop waiting for a message would not see the end.
            PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
          }
        }
        return 0;
      case WM_DESTROY: MarkEnding(); break;
      case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus != nullptr && IsChild(hwnd_, focus)) lastFocus_ = focus;
        } else if (HIWORD(wParam) == 0) {
          RestoreFocus();
        }
        return 0;
      case WM_SETFOCUS: RestoreFocus(); return 0;
      case WM_SYSCOLORCHANGE:
        // System colours are resolved when used; the controls that keep a
        // resolved colour themselves are told again.
        RefreshColors(control_);
        break;
      default: break;
    }
    return Native::Handle(message, wParam, lParam);
  }

 private:
  DWORD FrameStyle() const {
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!control_.MaximizeBox()) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
    return style;
  }

  void StoreOuterBounds() {
    if (IsIconic(hwnd_)) return;
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    control_.StoreBounds(Rect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top});
  }

  void RestoreFocus() {
    HWND target = lastFocus_;
    if (target == nullptr || !IsWindow(target) || !IsChild(hwnd_, target) || !IsWindowVisible(target) ||
        !IsWindowEnabled(target)) {
      target = WindowOf(NextTabStop(control_, nullptr, false));
    }
    if (target != nullptr) ::SetFocus(target);
  }

  static void RefreshColors(Control& control) {
    if (control.Native() != nullptr) control.Native()->Apply(Change::Colors);
    for (const auto& child : control.Children()) RefreshColors(*child);
  }

  HWND lastFocus_ = nullptr;
};

}  // namespace

std::unique_ptr<Native> NewForm(Control& control) { return std::make_unique<Form>(control); }

}  // namespace platform::win32

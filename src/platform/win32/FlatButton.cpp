// Owner-drawn push button. The system BUTTON keeps the press, capture, Space
// key and BM_CLICK behaviour; we draw it flat: an edge only while the pointer
// is over it or it has the focus, a black frame when focused, a sunken edge and
// a shifted caption while pressed.
//
// A button that is not to take the focus when clicked (FocusOnClick off) still
// lets the system button take it on the press: taking it away while the button
// is held makes the system button drop its capture, and the click is lost. The
// focus goes back to where it was once the button is released.
#include "platform/win32/Drawing.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

class FlatButton : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override { CreateSystem(L"BUTTON", CommonStyle() | BS_OWNERDRAW, 0, parent); }

 protected:
  bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_DRAWITEM) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      DrawBuffered(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) != 0);
      *result = TRUE;
      return true;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      Fire(control_.OnClick);
      *result = 0;
      return true;
    }
    return false;
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_MOUSEMOVE:
        if (!hot_) {
          hot_ = true;
          TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd_, 0};
          TrackMouseEvent(&track);
          Invalidate();
        }
        break;
      case WM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        break;
      case WM_LBUTTONDOWN: NoteFocusBeforePress(); break;
      case WM_LBUTTONDBLCLK:
        // An owner-drawn button reports a quick second click as a double click
        // only; here it is a second press like the first.
        NoteFocusBeforePress();
        return Default(WM_LBUTTONDOWN, wParam, lParam);
      case WM_LBUTTONUP: {
        // Taken first: the system button lets its capture go before it reports
        // the click, inside the call below.
        HWND back = focusBeforePress_;
        focusBeforePress_ = nullptr;
        LRESULT result = Default(message, wParam, lParam);
        // Unless the click itself moved the focus on.
        if (back != nullptr && GetFocus() == hwnd_ && IsWindow(back) && IsWindowVisible(back) && IsWindowEnabled(back))
          ::SetFocus(back);
        return result;
      }
      case WM_CAPTURECHANGED:
        // The press ended without a release here (another window took the
        // mouse, or the focus went elsewhere): the focus stays where it is now.
        if (reinterpret_cast<HWND>(lParam) != hwnd_) focusBeforePress_ = nullptr;
        break;
      case WM_KEYDOWN:
        if (wParam == VK_RETURN && (lParam & (1 << 30)) == 0) {
          Fire(control_.OnClick);
          return 0;
        }
        break;
      case WM_ERASEBKGND: return 1;
      default: break;
    }
    return Native::Handle(message, wParam, lParam);
  }

 private:
  void DrawBuffered(HDC target, const RECT& area, bool pressed) {
    int width = area.right - area.left, height = area.bottom - area.top;
    HDC dc = image_.Prepare(target, width, height);
    Draw(dc, RECT{0, 0, width, height}, pressed);
    BitBlt(target, area.left, area.top, width, height, dc, 0, 0, SRCCOPY);
  }

  void Draw(HDC dc, const RECT& client, bool pressed) {
    FillColor(dc, client, ResolveColor(control_.Color()));
    bool focused = GetFocus() == hwnd_;
    RECT edge = client;
    if (focused) {
      FrameRect(dc, &edge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&edge, -1, -1);
    }
    if (pressed) {
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot_ || focused || !control_.Flat()) {
      DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
    RECT caption = client;
    if (pressed) OffsetRect(&caption, control_.CaptionShiftX(), control_.CaptionShiftY());
    const std::wstring text = Wide(control_.StoredText());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, control_.Enabled() ? ResolveColor(control_.FontColor()) : GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(control_));
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &caption,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
  }

  void NoteFocusBeforePress() {
    HWND focus = GetFocus();
    focusBeforePress_ = !control_.FocusOnClick() && focus != hwnd_ ? focus : nullptr;
  }

  bool hot_ = false;
  OffscreenImage image_;
  HWND focusBeforePress_ = nullptr;  // to give the focus back to after a press
};

}  // namespace

std::unique_ptr<Native> NewFlatButton(Control& control) { return std::make_unique<FlatButton>(control); }

}  // namespace platform::win32

// Single-line edit box: the system EDIT control without a frame, coloured
// through WM_CTLCOLOREDIT, reporting released keys.
#include "platform/win32/Drawing.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

// The system EDIT control, subclassed; typed text lives in the window and is copied to the control
// only on WM_DESTROY.
class Edit : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    DWORD style = CommonStyle() | ES_LEFT | ES_AUTOHSCROLL;
    // ES_PASSWORD is given only at creation; later changes of the character come through
    // ApplyPasswordChar alone.
    if (control_.PasswordChar() != 0) style |= ES_PASSWORD;
    CreateSystem(L"EDIT", style, BorderExStyle(), parent);
    ApplyPasswordChar();
  }

 protected:
  void ApplyPasswordChar() override {
    // The cast keeps characters above 127 in the range 128 to 255 instead of sign-extending them;
    // a zero character shows the text plainly.
    SendMessageW(hwnd_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(control_.PasswordChar()), 0);
    Invalidate();
  }

  void ApplyStyle() override {
    ApplyBorder();
    Native::ApplyStyle();
  }

  // Colour messages the parent receives for this edit; the returned brush paints the background,
  // and brush_ supplies one for the resolved colour.
  bool Reflected(UINT message, WPARAM wParam, LPARAM, LRESULT* result) override {
    if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) return false;
    HDC dc = reinterpret_cast<HDC>(wParam);
    uint32_t back = ResolveColor(control_.Color());
    SetTextColor(dc, control_.Enabled() ? ResolveColor(control_.FontColor()) : GetSysColor(COLOR_GRAYTEXT));
    SetBkColor(dc, back);
    *result = reinterpret_cast<LRESULT>(brush_.For(back));
    return true;
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CHAR:
        // Enter and Tab navigate; the edit would only beep at them.
        if (wParam == '\r' || wParam == '\t') return 0;
        break;
      case WM_KEYUP: {
        // The edit handles the key first, so the handler sees the text already changed; it runs on
        // a copy because it may replace itself.
        LRESULT result = Default(message, wParam, lParam);
        if (control_.OnKeyUp) {
          std::function<void(int)> handler = control_.OnKeyUp;
          handler(static_cast<int>(wParam));
        }
        return result;
      }
      case WM_DESTROY:
        control_.StoreText(ReadText());  // the typed text outlives the window
        break;
      default: break;
    }
    return Native::Handle(message, wParam, lParam);
  }

 private:
  ColorBrush brush_;
};

}  // namespace

std::unique_ptr<Native> NewEdit(Control& control) { return std::make_unique<Edit>(control); }

}  // namespace platform::win32

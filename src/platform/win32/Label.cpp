// Labels: plain one-line text, and the shadowed link label. Both are drawn by
// us, so a transparent label shows the parent's gradient behind its text.
#include "platform/win32/Drawing.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

// Draws the stored text on one line, with & shown as itself; the previous font is put back so the
// dc is left as it came.
void DrawLabelText(HDC dc, const Control& control, RECT area, uint32_t rgb, UINT format) {
  const std::wstring text = Wide(control.StoredText());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, rgb);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(control));
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area, format | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

class Label : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    CreateOwn(kLabelClass, CommonStyle(), 0, parent);
    // The window exists only now, so this is the first point where an auto-sized label can be
    // fitted to its text.
    FitToText();
  }

 protected:
  bool OwnDrawn() const override { return true; }

  // A disabled plain label is drawn in the system grey text colour.
  void Draw(HDC dc, const RECT& client) override {
    PaintOwnBackground(dc, client);
    uint32_t rgb = control_.Enabled() ? ResolveColor(control_.FontColor()) : GetSysColor(COLOR_GRAYTEXT);
    DrawLabelText(dc, control_, client, rgb, DT_LEFT | DT_TOP);
  }
};

class ShadowLabel : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    CreateOwn(kShadowLabelClass, CommonStyle(), 0, parent);
    FitToText();
  }

 protected:
  bool OwnDrawn() const override { return true; }

  void Draw(HDC dc, const RECT& client) override {
    PaintOwnBackground(dc, client);
    UINT format = AlignFormat();
    // Non-positive depths draw no shadow; a depth of 2 draws the shadow 2 pixels right and down,
    // under the text that follows.
    int depth = control_.ShadowDepth();
    if (depth > 0) {
      RECT shadow = client;
      OffsetRect(&shadow, depth, depth);
      DrawLabelText(dc, control_, shadow, ResolveColor(control_.ShadowColor()), format);
    }
    // The shadow label uses its font colour whether enabled or not.
    DrawLabelText(dc, control_, client, ResolveColor(control_.FontColor()), format);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_LBUTTONDOWN:
        // The capture keeps the release coming here when the pointer has left the label.
        SetCapture(hwnd_);
        pressed_ = true;
        return 0;
      case WM_LBUTTONUP:
        if (pressed_) {
          pressed_ = false;
          ReleaseCapture();
          // The casts keep positions left of or above the label negative: -1 arrives as 65535 in
          // LOWORD, becomes -1 again, and fails PtInRect.
          POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
          RECT client;
          GetClientRect(hwnd_, &client);
          if (PtInRect(&client, at)) Fire(control_.OnClick);
        }
        return 0;
      // Another window took the mouse, so a later release fires no click.
      case WM_CAPTURECHANGED: pressed_ = false; break;
      default: break;
    }
    return Native::Handle(message, wParam, lParam);
  }

 private:
  // Any horizontal value other than Center and Right draws left; DT_VCENTER and DT_BOTTOM take
  // effect because DrawLabelText adds DT_SINGLELINE.
  UINT AlignFormat() const {
    UINT format = control_.HorizontalAlign() == TextAlign::Center  ? DT_CENTER
                  : control_.HorizontalAlign() == TextAlign::Right ? DT_RIGHT
                                                                   : DT_LEFT;
    switch (control_.VerticalTextAlign()) {
      case VerticalAlign::Top: return format | DT_TOP;
      case VerticalAlign::Center: return format | DT_VCENTER;
      case VerticalAlign::Bottom: return format | DT_BOTTOM;
    }
    return format;
  }

  bool pressed_ = false;
};

}  // namespace

std::unique_ptr<Native> NewLabel(Control& control) { return std::make_unique<Label>(control); }
std::unique_ptr<Native> NewShadowLabel(Control& control) { return std::make_unique<ShadowLabel>(control); }

}  // namespace platform::win32

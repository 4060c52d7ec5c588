// A panel filled row by row from its top colour to its bottom colour; its
// transparent children show the rows behind them.
#include "platform/win32/Drawing.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

// Channel at `row` of `rows`: the top value in the first row, the bottom value
// in the last, linear in between.
int Blend(int top, int bottom, int row, int rows) {
  if (rows <= 1) return top;
  return top + (bottom - top) * row / (rows - 1);
}

uint32_t RowColor(uint32_t top, uint32_t bottom, int row, int rows) {
  uint32_t rgb = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int channel = Blend(static_cast<int>((top >> shift) & 0xFF), static_cast<int>((bottom >> shift) & 0xFF), row, rows);
    rgb |= static_cast<uint32_t>(channel) << shift;
  }
  return rgb;
}

class GradientPanel : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    CreateOwn(kPanelClass, CommonStyle() | WS_CLIPCHILDREN, BorderExStyle(), parent);
  }

  // Draws rows area.top..area.bottom of the gradient with `area.top` at y = 0.
  void PaintBackground(HDC dc, const RECT& area) override {
    RECT client;
    GetClientRect(hwnd_, &client);
    uint32_t top = ResolveColor(control_.GradientTop());
    uint32_t bottom = ResolveColor(control_.GradientBottom());
    for (int y = area.top; y < area.bottom; ++y) {
      RECT row = {0, y - area.top, area.right - area.left, y - area.top + 1};
      FillColor(dc, row, RowColor(top, bottom, y, client.bottom));
    }
  }

 protected:
  bool OwnDrawn() const override { return true; }

  void Draw(HDC dc, const RECT& client) override { PaintBackground(dc, client); }

  void ApplyColors() override {
    // Transparent children show the gradient, so they are painted again too.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }

  void ApplyStyle() override {
    ApplyBorder();
    Native::ApplyStyle();
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE) {
      Realign();
      // Every row's colour depends on the height, also behind the children.
      int height = HIWORD(lParam);
      if (height != paintedHeight_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      paintedHeight_ = height;
      return 0;
    }
    return Native::Handle(message, wParam, lParam);
  }

 private:
  int paintedHeight_ = -1;
};

}  // namespace

std::unique_ptr<Native> NewGradientPanel(Control& control) { return std::make_unique<GradientPanel>(control); }

}  // namespace platform::win32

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

// The rows are drawn once into an image kept for the panel's size and colours;
// every paint, of the panel or of a transparent child, copies from it.
class GradientPanel : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    CreateOwn(kPanelClass, CommonStyle() | WS_CLIPCHILDREN, BorderExStyle(), parent);
  }

  // Copies rows area.top..area.bottom of the gradient with `area.top` at y = 0.
  void PaintBackground(HDC dc, const RECT& area) override {
    BitBlt(dc, 0, 0, area.right - area.left, area.bottom - area.top, Gradient(dc), area.left, area.top, SRCCOPY);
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
    switch (message) {
      case WM_PAINT: {
        // One copy from the kept image is flicker-free by itself, and only
        // the part to be painted is copied: a child's change uncovers a strip.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd_, &paint);
        const RECT& area = paint.rcPaint;
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, Gradient(dc), area.left,
               area.top, SRCCOPY);
        EndPaint(hwnd_, &paint);
        return 0;
      }
      case WM_SIZE: {
        Realign();
        // Every row's colour depends on the height, also behind the children.
        int height = HIWORD(lParam);
        if (height != paintedHeight_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        paintedHeight_ = height;
        return 0;
      }
      default: return Native::Handle(message, wParam, lParam);
    }
  }

 private:
  // The memory dc holding the whole gradient, drawn again only when the size
  // or a resolved colour changed.
  HDC Gradient(HDC screen) {
    RECT client;
    GetClientRect(hwnd_, &client);
    const int width = client.right > 0 ? client.right : 1, height = client.bottom > 0 ? client.bottom : 1;
    const uint32_t top = ResolveColor(control_.GradientTop());
    const uint32_t bottom = ResolveColor(control_.GradientBottom());
    const bool kept = image_.Kept(width, height) && top == drawnTop_ && bottom == drawnBottom_;
    HDC dc = image_.Prepare(screen, width, height);
    if (kept) return dc;
    for (int y = 0; y < height; ++y) {
      RECT row = {0, y, width, y + 1};
      FillColor(dc, row, RowColor(top, bottom, y, client.bottom));
    }
    drawnTop_ = top;
    drawnBottom_ = bottom;
    return dc;
  }

  int paintedHeight_ = -1;
  OffscreenImage image_;
  uint32_t drawnTop_ = 0, drawnBottom_ = 0;
};

}  // namespace

std::unique_ptr<Native> NewGradientPanel(Control& control) { return std::make_unique<GradientPanel>(control); }

}  // namespace platform::win32

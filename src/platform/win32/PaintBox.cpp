// A box painted by its handler, on an off-screen image that starts in the
// box's colour.
#include "platform/win32/Drawing.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

// Canvas over a device context lent for one paint; it only draws through the HDC and never
// releases it.
class DcCanvas : public Canvas {
 public:
  explicit DcCanvas(HDC dc) : dc_(dc) {}

  void Draw(const Bitmap& bitmap, int x, int y) override {
    // Drawing at a point is a stretch to the bitmap's own size, so the pixels are copied one to
    // one.
    StretchDraw(bitmap, Rect{x, y, bitmap.Width(), bitmap.Height()});
  }

  void StretchDraw(const Bitmap& bitmap, const Rect& target) override {
    if (bitmap.Empty()) return;
    const uint8_t* dib = bitmap.Dib().data();
    SetStretchBltMode(dc_, COLORONCOLOR);
    // The DIB's bytes start with its BITMAPINFO header and its pixels lie PixelOffset bytes in;
    // COLORONCOLOR drops whole rows and columns when shrinking instead of blending them.
    StretchDIBits(dc_, target.left, target.top, target.width, target.height, 0, 0, bitmap.Width(), bitmap.Height(),
                  dib + bitmap.PixelOffset(), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
  }

 private:
  HDC dc_;
};

class PaintBox : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override { CreateOwn(kPaintBoxClass, CommonStyle(), 0, parent); }

 protected:
  bool OwnDrawn() const override { return true; }

  void Draw(HDC dc, const RECT& client) override {
    // The box's colour goes down first, so the handler draws over it.
    PaintOwnBackground(dc, client);
    if (!control_.OnPaint) return;
    // A copy of the handler is called, so it stays alive even if the handler replaces OnPaint.
    std::function<void(Canvas&)> handler = control_.OnPaint;
    DcCanvas canvas(dc);
    handler(canvas);
  }
};

}  // namespace

std::unique_ptr<Native> NewPaintBox(Control& control) { return std::make_unique<PaintBox>(control); }

}  // namespace platform::win32

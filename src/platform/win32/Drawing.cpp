/*
 * GDI helpers for the Windows control kinds: colour resolution, a shared pair of fonts, a fill
 * that needs no brush, a reusable off-screen image that PaintBuffered draws into to avoid flicker,
 * and a cached solid brush. OffscreenImage and ColorBrush own their GDI objects and free them in
 * their destructors.
 */
#include "platform/win32/Drawing.h"

namespace platform {

uint32_t ResolveColor(ColorValue color) {
  // GetSysColor answers 0 (black) for an index Windows does not define.
  if ((color & kSystemColorFlag) != 0) return GetSysColor(static_cast<int>(color & 0xFF));
  // A plain colour keeps only its low 24 bits, which drops any flag bits above the RGB value.
  return color & 0x00FFFFFF;
}

namespace win32 {

HFONT ControlFont(const Control& control) {
  static HFONT fonts[2] = {nullptr, nullptr};
  if (!control.HasFont()) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // One cached font per weight (index 1 bold, 0 normal); a height of 0 lets the font mapper choose
  // its default height.
  HFONT& font = fonts[control.Bold() ? 1 : 0];
  if (font == nullptr) {
    font = CreateFontW(0, 0, 0, 0, control.Bold() ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       L"MS Sans Serif");
  }
  return font;
}

void FillColor(HDC dc, const RECT& area, uint32_t rgb) {
  // An opaque empty text output fills without making a brush.
  SetBkColor(dc, rgb);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

OffscreenImage::~OffscreenImage() { Release(); }

HDC OffscreenImage::Prepare(HDC screen, int width, int height) {
  if (Kept(width, height)) return dc_;
  Release();
  dc_ = CreateCompatibleDC(screen);
  image_ = CreateCompatibleBitmap(screen, width, height);
  oldImage_ = SelectObject(dc_, image_);
  width_ = width;
  height_ = height;
  return dc_;
}

void OffscreenImage::Release() {
  if (dc_ == nullptr) return;
  // The dc's original bitmap must be selected back in before the image bitmap can be deleted.
  SelectObject(dc_, oldImage_);
  DeleteObject(image_);
  DeleteDC(dc_);
  dc_ = nullptr;
  image_ = nullptr;
}

void PaintBuffered(HWND hwnd, OffscreenImage& buffer, const std::function<void(HDC, const RECT&)>& draw) {
  RECT client;
  GetClientRect(hwnd, &client);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  // A zero-size client area skips the drawing, but BeginPaint and EndPaint still run, so the
  // update region is still validated.
  if (client.right > 0 && client.bottom > 0) {
    HDC memory = buffer.Prepare(dc, client.right, client.bottom);
    draw(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  }
  EndPaint(hwnd, &paint);
}

ColorBrush::~ColorBrush() {
  if (brush_ != nullptr) DeleteObject(brush_);
}

HBRUSH ColorBrush::For(uint32_t rgb) {
  if (brush_ == nullptr || rgb != rgb_) {
    if (brush_ != nullptr) DeleteObject(brush_);
    brush_ = CreateSolidBrush(rgb);
    rgb_ = rgb;
  }
  return brush_;
}

}  // namespace win32
}  // namespace platform

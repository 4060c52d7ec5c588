// GDI helpers shared by the control kinds.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/Controls.h"

namespace platform::win32 {

// "MS Sans Serif" at the system's default height, normal or bold, made on first
// use and kept for the program's life; controls without a font of their own
// get the default GUI font.
HFONT ControlFont(const Control& control);

void FillColor(HDC dc, const RECT& area, uint32_t rgb);

// An off-screen image with its memory dc, kept from one paint to the next and
// made again only when its size changes: making a dc and a bitmap at every
// paint costs more than the drawing itself, under Wine most of all.
class OffscreenImage {
 public:
  OffscreenImage() = default;
  ~OffscreenImage();
  OffscreenImage(const OffscreenImage&) = delete;
  OffscreenImage& operator=(const OffscreenImage&) = delete;

  // The memory dc of an image of that size, compatible with `screen`. Its
  // content is what was drawn last, unless the size changed.
  HDC Prepare(HDC screen, int width, int height);
  // False until Prepare made the image, and again after a new size.
  bool Kept(int width, int height) const { return dc_ != nullptr && width == width_ && height == height_; }

 private:
  void Release();

  HDC dc_ = nullptr;
  HBITMAP image_ = nullptr;
  HGDIOBJ oldImage_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Runs `draw` on the off-screen image of the client area and copies the
// result to the screen in one piece, so nothing flickers. WM_PRINTCLIENT
// draws straight into the given dc.
void PaintBuffered(HWND hwnd, OffscreenImage& buffer, const std::function<void(HDC, const RECT&)>& draw);

// A solid brush that follows a colour, remade when the resolved colour changes.
class ColorBrush {
 public:
  ColorBrush() = default;
  ~ColorBrush();
  ColorBrush(const ColorBrush&) = delete;
  ColorBrush& operator=(const ColorBrush&) = delete;
  HBRUSH For(uint32_t rgb);

 private:
  HBRUSH brush_ = nullptr;
  uint32_t rgb_ = 0;
};

}  // namespace platform::win32

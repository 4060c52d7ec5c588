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

// Runs `draw` on an off-screen image of the client area and copies the result
// to the screen in one piece, so nothing flickers. WM_PRINTCLIENT draws
// straight into the given dc.
void PaintBuffered(HWND hwnd, const std::function<void(HDC, const RECT&)>& draw);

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

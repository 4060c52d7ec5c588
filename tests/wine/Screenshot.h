// Screenshots of the whole X display, for checking colours at known pixels.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wine {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// A colour value 0x00BBGGRR as the screen shows it.
constexpr Rgb FromColorValue(uint32_t color) {
  return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
          static_cast<int>((color >> 16) & 0xFF)};
}

class Screenshot {
 public:
  // Takes the picture and keeps it as ScreenshotDir()/<name>.png. A failed
  // picture is empty (Width() 0).
  static Screenshot Take(const std::string& name);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const;
  const std::string& PngPath() const { return pngPath_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
  std::string pngPath_;
};

// How gtest shows a colour in a failure.
inline void PrintTo(const Rgb& c, std::ostream* out) { *out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

}  // namespace wine

/*
 * Captures the root window of the test display into a PNG with ImageMagick import, then converts
 * it to an 8-bit binary PPM in a scratch folder. The PPM's pixels are read into a row-major RGB
 * buffer for lookup by coordinates.
 */
#include "wine/Screenshot.h"

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"
#include "wine/WineHost.h"

namespace wine {

Screenshot Screenshot::Take(const std::string& name) {
  Screenshot shot;
  std::filesystem::create_directories(ScreenshotDir());
  shot.pngPath_ = ScreenshotDir() + "/" + name + ".png";
  TempFolder scratch;
  const std::string ppm = scratch.File("screen.ppm");
  // If either command fails, the shot keeps width 0 but still carries its PNG path.
  if (RunProgram({"import", "-display", Display(), "-window", "root", shot.pngPath_}) != 0 ||
      RunProgram({"convert", shot.pngPath_, "-depth", "8", ppm}) != 0)
    return shot;
  // Binary PPM: "P6", width, height, maximum 255, one blank, then RGB triples.
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> shot.width_ >> shot.height_ >> maximum;
  // Skips the single whitespace byte after the maximum, where the pixel data begins.
  in.get();
  if (magic != "P6" || maximum != 255) return Screenshot{};
  shot.rgb_.resize(static_cast<size_t>(shot.width_) * shot.height_ * 3);
  in.read(reinterpret_cast<char*>(shot.rgb_.data()), static_cast<std::streamsize>(shot.rgb_.size()));
  if (!in) return Screenshot{};
  return shot;
}

Rgb Screenshot::At(int x, int y) const {
  // Out of range gives -1 in every channel, which no real pixel can match.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
  // For width 1024, pixel (2, 1) starts at (1 * 1024 + 2) * 3 = 3078.
  const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
  return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

}  // namespace wine

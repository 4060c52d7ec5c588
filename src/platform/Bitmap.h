// A device-independent bitmap loaded from BMP bytes, with or without the
// 14-byte file header that begins with "BM". Portable: the win32 backend draws
// it with StretchDIBits, the headless one records where it was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Bitmap {
 public:
  // Keeps the bitmap empty when the bytes are not a bitmap it can draw.
  bool LoadFromBytes(const uint8_t* data, size_t size);
  void Clear();
  bool Empty() const { return dib_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }  // always positive
  // The packed DIB: BITMAPINFOHEADER (or larger), colour table, pixels.
  const std::vector<uint8_t>& Dib() const { return dib_; }
  uint32_t PixelOffset() const { return pixelOffset_; }  // within Dib()

 private:
  std::vector<uint8_t> dib_;
  int width_ = 0;
  int height_ = 0;
  uint32_t pixelOffset_ = 0;
};

}  // namespace platform

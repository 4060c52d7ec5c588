#include "platform/Bitmap.h"

#include <cstdlib>

namespace platform {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

}  // namespace

void Bitmap::Clear() {
  dib_.clear();
  width_ = height_ = 0;
  pixelOffset_ = 0;
}

bool Bitmap::LoadFromBytes(const uint8_t* data, size_t size) {
  Clear();
  // Optional file header: "BM", file size, two reserved words, pixel offset.
  int64_t declaredPixelOffset = -1;
  if (size >= kFileHeaderSize && data[0] == 'B' && data[1] == 'M') {
    declaredPixelOffset = static_cast<int64_t>(Le32(data + 10)) - static_cast<int64_t>(kFileHeaderSize);
    data += kFileHeaderSize;
    size -= kFileHeaderSize;
  }
  if (size < kInfoHeaderSize) return false;
  uint32_t headerSize = Le32(data);
  int32_t width = static_cast<int32_t>(Le32(data + 4));
  int32_t height = static_cast<int32_t>(Le32(data + 8));
  uint16_t planes = Le16(data + 12);
  uint16_t bits = Le16(data + 14);
  uint32_t compression = Le32(data + 16);
  uint32_t colorsUsed = Le32(data + 32);
  if (headerSize < kInfoHeaderSize || headerSize > size || planes != 1) return false;
  if (width <= 0 || height == 0 || width > 32768 || std::abs(height) > 32768) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32))) return false;

  uint64_t masks = (compression == kBiBitfields && headerSize == kInfoHeaderSize) ? 12 : 0;
  uint64_t colors = bits <= 8 ? (colorsUsed != 0 && colorsUsed < (1u << bits) ? colorsUsed : (1u << bits)) : colorsUsed;
  if (colors > 256) return false;
  uint64_t pixelOffset = headerSize + masks + colors * 4;
  if (declaredPixelOffset >= static_cast<int64_t>(pixelOffset)) pixelOffset = static_cast<uint64_t>(declaredPixelOffset);
  uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  uint64_t pixelBytes = stride * static_cast<uint64_t>(std::abs(height));
  if (pixelOffset + pixelBytes > size) return false;

  dib_.assign(data, data + pixelOffset + pixelBytes);
  width_ = width;
  height_ = std::abs(height);
  pixelOffset_ = static_cast<uint32_t>(pixelOffset);
  return true;
}

}  // namespace platform

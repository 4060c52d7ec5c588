// Reads every device-independent bitmap form that Windows' own loader shows:
//
//   header   12 bytes: core (16-bit sizes, 3-byte colour entries; 1/4/8/24 bits)
//            40 bytes or more: info, V4, V5 (1/4/8/16/24/32 bits; negative
//            height: rows stored top-down)
//   pixels   uncompressed; BI_BITFIELDS (16/32 bits; the three masks follow a
//            40-byte header, larger headers hold them); RLE8 (8 bits) and RLE4
//            (4 bits), bottom-up only
//
// Uncompressed info-header bitmaps are kept as stored. The other forms are
// rewritten into what StretchDIBits draws on every system: a core header
// becomes a 40-byte header over a 4-byte colour table, and RLE pixels are
// decoded into an uncompressed 8-bit bottom-up bitmap. The bytes come from an
// archive and may be hostile: every length is checked against the bytes at
// hand before it is used, and decoded RLE output is capped.
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ByteOrder.h"

namespace platform {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMasksInHeaderSize = 52;  // the smallest header that holds the masks
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr int32_t kMaxSide = 32768;
// A decoded RLE bitmap takes a byte per pixel whatever its stream's size: a
// few bytes may claim any size. 4096 x 4096 is far above any logo.
constexpr uint64_t kMaxDecodedPixels = 4096 * 4096;
constexpr uint32_t kDecodedColors = 256;

// What the loader needs of either header form.
struct DibHeader {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t bits = 0;
  uint32_t compression = kBiRgb;
  uint32_t colors = 0;          // entries of the colour table
  uint32_t colorEntrySize = 4;  // 3 after a core header
  uint64_t tableOffset = 0;     // after the header and any masks

  uint32_t Rows() const { return height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height); }
  uint64_t TableEnd() const { return tableOffset + uint64_t{colors} * colorEntrySize; }
  bool Rle() const { return compression == kBiRle8 || compression == kBiRle4; }
};

// Rows are padded to whole 32-bit words.
uint64_t Stride(int32_t width, uint16_t bits) { return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4; }

bool SupportedDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool SupportedSize(int32_t width, int32_t height) {
  return width > 0 && width <= kMaxSide && height != 0 && height >= -kMaxSide && height <= kMaxSide;
}

// Which compression goes with which depth; RLE rows can only be bottom-up.
bool SupportedCompression(uint32_t compression, uint16_t bits, int32_t height) {
  switch (compression) {
    case kBiRgb: return true;
    case kBiBitfields: return bits == 16 || bits == 32;
    case kBiRle8: return bits == 8 && height > 0;
    case kBiRle4: return bits == 4 && height > 0;
    default: return false;
  }
}

// The 14-byte file header is optional; when present, its pixel offset (from
// the file's start) is returned relative to the DIB that follows, else -1.
int64_t SkipFileHeader(const uint8_t*& data, size_t& size) {
  if (size < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') return -1;
  const int64_t declared = static_cast<int64_t>(LoadLe32(data + 10)) - static_cast<int64_t>(kFileHeaderSize);
  data += kFileHeaderSize;
  size -= kFileHeaderSize;
  return declared;
}

bool ReadCoreHeader(const uint8_t* dib, size_t size, DibHeader& header) {
  if (size < kCoreHeaderSize || LoadLe16(dib + 8) != 1) return false;
  header.headerSize = kCoreHeaderSize;
  header.width = LoadLe16(dib + 4);
  header.height = LoadLe16(dib + 6);
  header.bits = LoadLe16(dib + 10);
  if (header.bits != 1 && header.bits != 4 && header.bits != 8 && header.bits != 24) return false;
  header.colors = header.bits <= 8 ? 1u << header.bits : 0;
  header.colorEntrySize = 3;
  header.tableOffset = kCoreHeaderSize;
  return true;
}

bool ReadInfoHeader(const uint8_t* dib, size_t size, DibHeader& header) {
  header.headerSize = LoadLe32(dib);
  if (size < kInfoHeaderSize || header.headerSize > size || LoadLe16(dib + 12) != 1) return false;
  header.width = static_cast<int32_t>(LoadLe32(dib + 4));
  header.height = static_cast<int32_t>(LoadLe32(dib + 8));
  header.bits = LoadLe16(dib + 14);
  header.compression = LoadLe32(dib + 16);
  const uint32_t colorsUsed = LoadLe32(dib + 32);
  if (!SupportedDepth(header.bits) || !SupportedCompression(header.compression, header.bits, header.height))
    return false;
  if (header.bits <= 8) {
    const uint32_t full = 1u << header.bits;
    header.colors = colorsUsed != 0 && colorsUsed < full ? colorsUsed : full;
  } else {
    header.colors = colorsUsed;  // an optional table, for palette devices
  }
  if (header.colors > 256) return false;
  // A header too short to hold the three BI_BITFIELDS masks (40 bytes, or an
  // unknown size under 52) is followed by them.
  const bool masksFollow = header.compression == kBiBitfields && header.headerSize < kMasksInHeaderSize;
  header.tableOffset = uint64_t{header.headerSize} + (masksFollow ? 12 : 0);
  return true;
}

bool ReadHeader(const uint8_t* dib, size_t size, DibHeader& header) {
  if (size < 4) return false;
  const uint32_t headerSize = LoadLe32(dib);
  bool read = false;
  if (headerSize == kCoreHeaderSize) {
    read = ReadCoreHeader(dib, size, header);
  } else if (headerSize >= kInfoHeaderSize) {
    read = ReadInfoHeader(dib, size, header);
  }
  return read && SupportedSize(header.width, header.height);
}

// A 40-byte BI_RGB header for a bitmap whose colour table follows it.
void WriteInfoHeader(uint8_t* out, const DibHeader& header, uint16_t bits, uint32_t colors) {
  std::memset(out, 0, kInfoHeaderSize);
  StoreLe32(out, kInfoHeaderSize);
  StoreLe32(out + 4, static_cast<uint32_t>(header.width));
  StoreLe32(out + 8, static_cast<uint32_t>(header.height));
  StoreLe16(out + 12, 1);  // planes
  StoreLe16(out + 14, bits);
  StoreLe32(out + 32, colors);  // colours used
}

// The packed DIB the win32 backend hands to StretchDIBits.
struct PackedDib {
  std::vector<uint8_t> bytes;
  uint32_t pixelOffset = 0;
};

// An uncompressed info-header bitmap, as stored (a gap before the pixels too).
bool KeepAsStored(const uint8_t* dib, size_t size, const DibHeader& header, uint64_t pixelOffset, PackedDib& out) {
  const uint64_t pixelBytes = Stride(header.width, header.bits) * header.Rows();
  if (pixelOffset + pixelBytes > size) return false;
  out.bytes.assign(dib, dib + pixelOffset + pixelBytes);
  out.pixelOffset = static_cast<uint32_t>(pixelOffset);
  return true;
}

// A core bitmap under a 40-byte header: its 3-byte colour entries (blue,
// green, red) widened to 4; the pixels' layout is the same in both forms.
bool ConvertCore(const uint8_t* dib, size_t size, const DibHeader& header, uint64_t pixelOffset, PackedDib& out) {
  const uint64_t pixelBytes = Stride(header.width, header.bits) * header.Rows();
  if (pixelOffset + pixelBytes > size) return false;
  out.pixelOffset = kInfoHeaderSize + header.colors * 4;
  out.bytes.assign(out.pixelOffset + pixelBytes, 0);
  WriteInfoHeader(out.bytes.data(), header, header.bits, header.colors);
  for (uint32_t i = 0; i < header.colors; ++i)
    std::memcpy(&out.bytes[kInfoHeaderSize + i * 4], dib + header.tableOffset + i * 3, 3);
  std::memcpy(&out.bytes[out.pixelOffset], dib + pixelOffset, pixelBytes);
  return true;
}

// Decodes an RLE8 or RLE4 stream into 8-bit rows, bottom-up as stored. Pixels
// the stream skips (a delta, an early end of line or of bitmap) keep index 0.
// A run that passes the row's end is cut there (encoders run into the row's
// padding). The stream is damaged when it ends before its end-of-bitmap
// escape, moves outside the bitmap or draws above its top row.
class RleDecoder {
 public:
  RleDecoder(const uint8_t* data, size_t size, uint32_t width, uint32_t rows, bool fourBits)
      : data_(data), size_(size), width_(width), rows_(rows), stride_((width + 3) / 4 * 4), fourBits_(fourBits) {}

  bool Decode(uint8_t* pixels) {
    pixels_ = pixels;
    for (;;) {
      uint8_t count, value;
      if (!Next(count) || !Next(value)) return false;
      if (count > 0) {
        if (!EncodedRun(count, value)) return false;
      } else if (value == kEndOfLine) {
        if (y_ >= rows_) return false;
        x_ = 0, ++y_;
      } else if (value == kEndOfBitmap) {
        return true;
      } else if (value == kDelta) {
        if (!Delta()) return false;
      } else if (!AbsoluteRun(value)) {
        return false;
      }
    }
  }

 private:
  static constexpr uint8_t kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;

  bool Next(uint8_t& byte) {
    if (at_ >= size_) return false;
    byte = data_[at_++];
    return true;
  }

  // Past the row's end the pixel is dropped and the position stays there.
  bool Put(uint8_t index) {
    if (y_ >= rows_) return false;
    if (x_ < width_) pixels_[y_ * stride_ + x_++] = index;
    return true;
  }

  // `count` pixels of one value; in RLE4 the byte's two nibbles alternate.
  bool EncodedRun(uint8_t count, uint8_t value) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t index = !fourBits_ ? value : i % 2 == 0 ? value >> 4 : value & 0x0F;
      if (!Put(index)) return false;
    }
    return true;
  }

  // `count` pixels stored one by one, a byte (RLE8) or a nibble (RLE4) each,
  // padded to a whole 16-bit word.
  bool AbsoluteRun(uint8_t count) {
    const uint32_t bytes = fourBits_ ? (count + 1u) / 2 : count;
    uint8_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (!fourBits_) {
        if (!Next(value) || !Put(value)) return false;
      } else if (i % 2 == 0) {
        if (!Next(value) || !Put(value >> 4)) return false;
      } else if (!Put(value & 0x0F)) {
        return false;
      }
    }
    return bytes % 2 == 0 || Next(value);
  }

  // Moves right and up, and must stay inside the bitmap.
  bool Delta() {
    uint8_t right, up;
    if (!Next(right) || !Next(up)) return false;
    if (x_ + right > width_ || y_ + up >= rows_) return false;
    x_ += right, y_ += up;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint32_t width_, rows_, stride_;
  bool fourBits_;
  uint8_t* pixels_ = nullptr;
  uint32_t x_ = 0, y_ = 0;
};

// An RLE bitmap as an uncompressed 8-bit one: its colour table is copied to
// the start of a full 256-entry table, so that any index a damaged stream
// holds names a colour (black) instead of bytes beyond the table.
bool DecodeRle(const uint8_t* dib, size_t size, const DibHeader& header, uint64_t pixelOffset, PackedDib& out) {
  const uint32_t width = static_cast<uint32_t>(header.width), rows = header.Rows();
  if (uint64_t{width} * rows > kMaxDecodedPixels) return false;
  const uint32_t stride = static_cast<uint32_t>(Stride(header.width, 8));
  out.pixelOffset = kInfoHeaderSize + kDecodedColors * 4;
  out.bytes.assign(out.pixelOffset + uint64_t{stride} * rows, 0);
  WriteInfoHeader(out.bytes.data(), header, 8, kDecodedColors);
  std::memcpy(&out.bytes[kInfoHeaderSize], dib + header.tableOffset, header.colors * 4);
  RleDecoder decoder(dib + pixelOffset, size - pixelOffset, width, rows, header.compression == kBiRle4);
  return decoder.Decode(&out.bytes[out.pixelOffset]);
}

}  // namespace

void Bitmap::Clear() {
  dib_.clear();
  width_ = height_ = 0;
  pixelOffset_ = 0;
}

bool Bitmap::LoadFromBytes(const uint8_t* data, size_t size) {
  Clear();
  const int64_t declaredPixelOffset = SkipFileHeader(data, size);
  DibHeader header;
  if (!ReadHeader(data, size, header)) return false;
  // The pixels follow the colour table, or start where the file header says
  // when that is later; an offset inside the table is ignored.
  uint64_t pixelOffset = header.TableEnd();
  if (declaredPixelOffset > 0) pixelOffset = std::max(pixelOffset, static_cast<uint64_t>(declaredPixelOffset));
  if (pixelOffset > size) return false;

  PackedDib packed;
  const bool stored = header.Rle()                           ? DecodeRle(data, size, header, pixelOffset, packed)
                      : header.headerSize == kCoreHeaderSize ? ConvertCore(data, size, header, pixelOffset, packed)
                                                             : KeepAsStored(data, size, header, pixelOffset, packed);
  if (!stored) return false;
  dib_ = std::move(packed.bytes);
  width_ = header.width;
  height_ = static_cast<int>(header.Rows());
  pixelOffset_ = packed.pixelOffset;
  return true;
}

}  // namespace platform

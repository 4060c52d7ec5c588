// The logo loader over small hand-built bitmaps of every form, and damaged
// ones. What it keeps must be what StretchDIBits can draw: a header of 40 bytes
// or more, uncompressed or BI_BITFIELDS pixels, a 4-byte colour table, and
// every pixel row inside Dib().
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void Put(Bytes& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Le32(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// BITMAPINFOHEADER, or a larger header (V4: 108, V5: 124) with zeros beyond it.
Bytes Info(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0, uint32_t colorsUsed = 0,
           uint32_t size = 40) {
  Bytes header(size, 0);
  Put(header, 0, size, 4);
  Put(header, 4, static_cast<uint32_t>(width), 4);
  Put(header, 8, static_cast<uint32_t>(height), 4);
  Put(header, 12, 1, 2);
  Put(header, 14, bits, 2);
  Put(header, 16, compression, 4);
  Put(header, 32, colorsUsed, 4);
  return header;
}

Bytes Core(uint16_t width, uint16_t height, uint16_t bits) {
  Bytes header(12, 0);
  Put(header, 0, 12, 4);
  Put(header, 4, width, 2);
  Put(header, 6, height, 2);
  Put(header, 8, 1, 2);
  Put(header, 10, bits, 2);
  return header;
}

// "BM", the file's size, two reserved words, where the pixels start.
Bytes FileHeader(size_t dibSize, size_t pixelOffsetInDib) {
  Bytes header(14, 0);
  header[0] = 'B', header[1] = 'M';
  Put(header, 2, static_cast<uint32_t>(14 + dibSize), 4);
  Put(header, 10, static_cast<uint32_t>(14 + pixelOffsetInDib), 4);
  return header;
}

Bytes WithFileHeader(const Bytes& dib, size_t pixelOffsetInDib) {
  return Cat({FileHeader(dib.size(), pixelOffsetInDib), dib});
}

// `entries` colour entries of `entrySize` bytes, no two bytes alike nearby.
Bytes Table(int entries, int entrySize) {
  Bytes table;
  for (int i = 0; i < entries * entrySize; ++i) table.push_back(static_cast<uint8_t>(i * 7 + 1));
  return table;
}

// Core colour entries (blue, green, red) as the 4-byte entries they become.
Bytes Widened(const Bytes& coreTable) {
  Bytes table;
  for (size_t i = 0; i < coreTable.size(); i += 3)
    table.insert(table.end(), {coreTable[i], coreTable[i + 1], coreTable[i + 2], 0});
  return table;
}

// A decoded RLE bitmap's table: the stored entries, then black up to 256.
Bytes FullTable(const Bytes& stored) {
  Bytes table = stored;
  table.resize(256 * 4, 0);
  return table;
}

Bytes Masks565() { return {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}; }

Bytes MaskedHeader32(int32_t width, int32_t height, uint32_t size) {
  Bytes header = Info(width, height, 32, 3, 0, size);
  Put(header, 40, 0x00FF0000, 4), Put(header, 44, 0x0000FF00, 4), Put(header, 48, 0x000000FF, 4);
  return header;
}

// RLE8, 5 x 3: a run, an odd absolute run (padded) that passes the row's end,
// end of line; a run, a delta over the rest of row 1; a run, end of bitmap.
const Bytes kRle8Stream = {
    0x03, 0x07, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00,  // row 0: 7 7 7 1 2 (3 cut off)
    0x02, 0x09, 0x00, 0x02, 0x01, 0x01,                          // row 1: 9 9, then 1 right, 1 up
    0x02, 0x05, 0x00, 0x01,                                      // row 2 from x 3: 5 5; end
};
const Bytes kRle8Rows = {
    7, 7, 7, 1, 2, 0, 0, 0,  // rows of 8 bytes, bottom-up
    9, 9, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 5, 5, 0, 0, 0,
};

// RLE4, 6 x 2: an odd absolute run of nibbles (3 bytes, padded), a run of one;
// a run of alternating nibbles that passes the row's end; end of bitmap after
// the last end of line.
const Bytes kRle4Stream = {
    0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x01, 0xF0, 0x00, 0x00,  // row 0: 3 4 5 6 7 15
    0x07, 0x12, 0x00, 0x00,                                      // row 1: 1 2 1 2 1 2 (1 cut off)
    0x00, 0x01,
};
const Bytes kRle4Rows = {
    3, 4, 5, 6, 7, 15, 0, 0,  //
    1, 2, 1, 2, 1, 2,  0, 0,
};

struct Form {
  std::string name;
  Bytes file;
  int width, height;
  // What Dib() must say: its header's height and depth, its colour table and
  // the pixel rows at PixelOffset().
  int32_t dibHeight;
  uint16_t dibBits;
  Bytes table;
  Bytes pixels;
};

std::vector<Form> Forms() {
  const Bytes pixels1 = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};  // 3 x 2, rows of 4 bytes
  const Bytes pixels4 = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
  const Bytes pixels8 = {0, 1, 2, 0, 2, 1, 0, 0};
  const Bytes pixels16 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const Bytes pixels24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  Bytes pixels32(24);
  for (size_t i = 0; i < pixels32.size(); ++i) pixels32[i] = static_cast<uint8_t>(i + 1);
  const Bytes table2 = Table(2, 4), table16 = Table(16, 4), table3 = Table(3, 4);
  const Bytes core2 = Table(2, 3), core16 = Table(16, 3), core256 = Table(256, 3);
  const Bytes rle8Table = Table(10, 4);
  // A gap between the colour table and the pixels, stated by the file header.
  const Bytes gapped = Cat({Info(3, 2, 8, 0, 3), table3, Bytes(6, 0xEE), pixels8});
  const Bytes v5 = WithFileHeader(Cat({MaskedHeader32(3, 2, 124), pixels32}), 124);

  return {
      {"info_1bit", Cat({Info(3, 2, 1), table2, pixels1}), 3, 2, 2, 1, table2, pixels1},
      {"info_4bit", Cat({Info(3, 2, 4), table16, pixels4}), 3, 2, 2, 4, table16, pixels4},
      {"info_8bit_3_colours", Cat({Info(3, 2, 8, 0, 3), table3, pixels8}), 3, 2, 2, 8, table3, pixels8},
      {"info_16bit", Cat({Info(3, 2, 16), pixels16}), 3, 2, 2, 16, {}, pixels16},
      {"info_24bit_file_header", WithFileHeader(Cat({Info(3, 2, 24), pixels24}), 40), 3, 2, 2, 24, {}, pixels24},
      {"info_32bit", Cat({Info(3, 2, 32), pixels32}), 3, 2, 2, 32, {}, pixels32},
      {"info_24bit_top_down", Cat({Info(3, -2, 24), pixels24}), 3, 2, -2, 24, {}, pixels24},
      {"info_8bit_pixels_after_a_gap", WithFileHeader(gapped, gapped.size() - pixels8.size()), 3, 2, 2, 8, table3,
       pixels8},
      {"bitfields_16bit_masks_after_header", Cat({Info(3, 2, 16, 3), Masks565(), pixels16}), 3, 2, 2, 16, {}, pixels16},
      {"bitfields_32bit_v4_top_down", Cat({MaskedHeader32(3, -2, 108), pixels32}), 3, 2, -2, 32, {}, pixels32},
      {"bitfields_32bit_v5_file_header", v5, 3, 2, 2, 32, {}, pixels32},
      {"core_1bit", Cat({Core(3, 2, 1), core2, pixels1}), 3, 2, 2, 1, Widened(core2), pixels1},
      {"core_4bit", Cat({Core(3, 2, 4), core16, pixels4}), 3, 2, 2, 4, Widened(core16), pixels4},
      {"core_8bit_file_header", WithFileHeader(Cat({Core(3, 2, 8), core256, pixels8}), 12 + 768), 3, 2, 2, 8,
       Widened(core256), pixels8},
      {"core_24bit", Cat({Core(3, 2, 24), pixels24}), 3, 2, 2, 24, {}, pixels24},
      {"rle8", Cat({Info(5, 3, 8, 1, 10), rle8Table, kRle8Stream}), 5, 3, 3, 8, FullTable(rle8Table), kRle8Rows},
      {"rle8_v5_file_header", WithFileHeader(Cat({Info(5, 3, 8, 1, 10, 124), rle8Table, kRle8Stream}), 124 + 40), 5, 3,
       3, 8, FullTable(rle8Table), kRle8Rows},
      {"rle4", Cat({Info(6, 2, 4, 2), table16, kRle4Stream}), 6, 2, 2, 8, FullTable(table16), kRle4Rows},
  };
}

TEST(BitmapLoad, EveryFormBecomesADrawableDib) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    platform::Bitmap bitmap;
    const bool loaded = bitmap.LoadFromBytes(form.file.data(), form.file.size());
    EXPECT_TRUE(loaded);
    if (!loaded) continue;
    EXPECT_EQ(bitmap.Width(), form.width);
    EXPECT_EQ(bitmap.Height(), form.height);
    const Bytes& dib = bitmap.Dib();
    ASSERT_GE(dib.size(), 40u);
    const uint32_t headerSize = Le32(dib, 0), compression = Le32(dib, 16);
    EXPECT_GE(headerSize, 40u);
    EXPECT_EQ(Le32(dib, 4), static_cast<uint32_t>(form.width));
    EXPECT_EQ(static_cast<int32_t>(Le32(dib, 8)), form.dibHeight);
    EXPECT_EQ(dib[14], form.dibBits);
    EXPECT_TRUE(compression == 0 || compression == 3) << compression;
    const size_t tableAt = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
    ASSERT_LE(tableAt + form.table.size(), bitmap.PixelOffset());
    EXPECT_EQ(Bytes(dib.begin() + tableAt, dib.begin() + tableAt + form.table.size()), form.table);
    ASSERT_EQ(dib.size(), bitmap.PixelOffset() + form.pixels.size());
    EXPECT_EQ(Bytes(dib.begin() + bitmap.PixelOffset(), dib.end()), form.pixels);
  }
}

// Every form's bytes end where its pixels (or its end-of-bitmap escape) end.
TEST(BitmapLoad, EveryCutOfEveryFormIsRefused) {
  for (const Form& form : Forms()) {
    for (size_t length = 0; length < form.file.size(); ++length) {
      const Bytes cut(form.file.begin(), form.file.begin() + length);
      platform::Bitmap bitmap;
      EXPECT_FALSE(bitmap.LoadFromBytes(cut.data(), cut.size())) << form.name << " cut to " << length;
      EXPECT_TRUE(bitmap.Empty());
    }
  }
}

TEST(BitmapLoad, DamagedOnesLeaveTheLogoEmpty) {
  const Bytes table16 = Table(16, 4), table256 = Table(256, 4);
  const Bytes pixels24(24, 0x55);
  auto rle8 = [&](int32_t width, int32_t height, const Bytes& stream) {
    return Cat({Info(width, height, 8, 1), table256, stream});
  };
  auto info24 = [&](int32_t width, int32_t height) { return Cat({Info(width, height, 24), pixels24}); };
  auto patched = [](Bytes bytes, size_t at, uint32_t value, int size) {
    Put(bytes, at, value, size);
    return bytes;
  };
  const Bytes good = info24(3, 2);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"rle8 delta past the right edge", rle8(5, 3, {0x02, 0x01, 0x00, 0x02, 0x04, 0x00, 0x00, 0x01})},
      {"rle8 delta past the top row", rle8(5, 3, {0x00, 0x02, 0x00, 0x03, 0x00, 0x01})},
      {"rle8 pixels above the top row", rle8(2, 1, {0x02, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01})},
      {"rle8 end of line above the top row", rle8(2, 1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01})},
      {"rle8 absolute run cut short", rle8(5, 1, {0x00, 0x04, 0x01, 0x02})},
      // Five nibbles take three bytes and a pad byte; here the end follows at once.
      {"rle4 absolute run without its padding",
       Cat({Info(6, 1, 4, 2), table16, {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x01}})},
      {"rle8 top-down", rle8(5, -3, {0x00, 0x01})},
      {"rle8 of 4 bits", Cat({Info(5, 3, 4, 1), table16, {0x00, 0x01}})},
      {"rle4 of 8 bits", Cat({Info(5, 3, 8, 2), table256, {0x00, 0x01}})},
      // Too short to hold the masks, a 44-byte header must be followed by them.
      {"bitfields without room for the masks", Cat({Info(1, 1, 32, 3, 0, 44), Bytes(4, 0)})},
      {"bitfields of 24 bits", Cat({Info(3, 2, 24, 3), Masks565(), pixels24})},
      {"jpeg compression", Cat({Info(3, 2, 24, 4), pixels24})},
      {"depth 2", Cat({Info(3, 2, 2), Table(4, 4), Bytes(8, 0)})},
      {"header size 39", patched(good, 0, 39, 4)},
      {"header size 13", patched(good, 0, 13, 4)},
      {"header size past the bytes", patched(good, 0, 0x7FFFFFFF, 4)},
      {"header size 0xFFFFFFFF", patched(good, 0, 0xFFFFFFFF, 4)},
      {"two planes", patched(good, 12, 2, 2)},
      {"core of 16 bits", Cat({Core(3, 2, 16), Bytes(16, 0)})},
      {"core of zero width", Cat({Core(0, 2, 24), pixels24})},
      {"core of two planes", patched(Cat({Core(3, 2, 24), pixels24}), 8, 2, 2)},
      {"width 0", info24(0, 2)},
      {"negative width", info24(-3, 2)},
      {"height 0", info24(3, 0)},
      {"height INT32_MIN", info24(3, INT32_MIN)},
      {"width 32769", info24(32769, 1)},
      {"height 2^31-1", info24(3, 0x7FFFFFFF)},
      {"colours used 0xFFFFFFFF at 24 bits", Cat({Info(3, 2, 24, 0, 0xFFFFFFFF), pixels24})},
      {"pixel offset past the bytes", WithFileHeader(good, 0xFFFFFF00)},
      // A stream of one escape claiming 32768 x 32768 pixels: 1 GiB decoded.
      {"rle8 far beyond the decoding cap", rle8(32768, 32768, {0x00, 0x01})},
  };
  for (const Case& c : cases) {
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(good.data(), good.size()));
    EXPECT_FALSE(bitmap.LoadFromBytes(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_TRUE(bitmap.Empty()) << c.name;
    EXPECT_EQ(bitmap.Width(), 0) << c.name;
  }
}

// Decoding RLE takes a byte per pixel whatever the stream's size; the cap sits
// at 4096 x 4096 pixels.
TEST(BitmapLoad, RleDecodingStopsAtItsCap) {
  const Bytes table = Table(256, 4), endOfBitmap = {0x00, 0x01};
  const Bytes atCap = Cat({Info(4096, 4096, 8, 1), table, endOfBitmap});
  const Bytes aboveCap = Cat({Info(4096, 4097, 8, 1), table, endOfBitmap});
  platform::Bitmap bitmap;
  EXPECT_TRUE(bitmap.LoadFromBytes(atCap.data(), atCap.size()));
  EXPECT_EQ(bitmap.Height(), 4096);
  EXPECT_FALSE(bitmap.LoadFromBytes(aboveCap.data(), aboveCap.size()));
  EXPECT_TRUE(bitmap.Empty());
}

}  // namespace

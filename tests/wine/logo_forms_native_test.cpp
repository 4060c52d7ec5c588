// Every bitmap form the logo may come in, drawn in the real window: a logo of
// two halves, magenta over green, read back from a screenshot at its corners
// and either side of the line between the halves, which shows it is there,
// right side up and of its own width. ImageMagick's convert writes most forms
// at test time (BMP2 the 12-byte core header, BMP3 the 40-byte one, BMP the
// 124-byte V5 one); the RLE4 and top-down ones are built here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "wine/Screenshot.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

constexpr int kWidth = 61;  // odd: rows of every depth but 32 bits end in padding
constexpr int kHeight = 40;
constexpr uint32_t kTopColor = 0xFF00FF, kBottomColor = 0x00FF00;  // 0x00BBGGRR

void AppendWord(dad::Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendTriple(dad::Bytes& out, uint32_t color) {  // blue, green, red
  out.insert(out.end(),
             {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color)});
}

void AppendQuad(dad::Bytes& out, uint32_t color) { AppendTriple(out, color), out.push_back(0); }

// A file header and a 40-byte header; the colour table and pixels follow.
dad::Bytes Headers(int32_t height, uint16_t bits, uint32_t compression, uint32_t colors, uint32_t dataSize) {
  dad::Bytes bmp = {'B', 'M'};
  const uint32_t pixelOffset = 14 + 40 + colors * 4;
  AppendWord(bmp, pixelOffset + dataSize, 4), AppendWord(bmp, 0, 4), AppendWord(bmp, pixelOffset, 4);
  AppendWord(bmp, 40, 4), AppendWord(bmp, kWidth, 4), AppendWord(bmp, static_cast<uint32_t>(height), 4);
  AppendWord(bmp, 1, 2), AppendWord(bmp, bits, 2), AppendWord(bmp, compression, 4), AppendWord(bmp, dataSize, 4);
  AppendWord(bmp, 2835, 4), AppendWord(bmp, 2835, 4), AppendWord(bmp, colors, 4), AppendWord(bmp, 0, 4);
  return bmp;
}

// 24 bits, rows stored from the top (negative height).
dad::Bytes TopDown24() {
  const int stride = (kWidth * 3 + 3) / 4 * 4;
  dad::Bytes bmp = Headers(-kHeight, 24, 0, 0, stride * kHeight);
  for (int row = 0; row < kHeight; ++row) {
    const uint32_t color = row < kHeight / 2 ? kTopColor : kBottomColor;
    for (int x = 0; x < kWidth; ++x) AppendTriple(bmp, color);
    bmp.resize(bmp.size() + stride - kWidth * 3, 0);
  }
  return bmp;
}

// RLE4, index 0 green, 1 magenta. A delta skips the green lower half (skipped
// pixels are index 0); the upper half is runs, one row an absolute run of 61
// nibbles (31 bytes, padded to 32), and the last row ends at end of bitmap.
dad::Bytes Rle4() {
  dad::Bytes stream = {0x00, 0x02, 0x00, kHeight / 2};
  for (int row = kHeight / 2; row < kHeight; ++row) {
    if (row == kHeight * 3 / 4) {
      stream.insert(stream.end(), {0x00, kWidth});
      stream.resize(stream.size() + 32, 0x11);
      stream.back() = 0;
    } else {
      stream.insert(stream.end(), {kWidth, 0x11});
    }
    if (row < kHeight - 1) stream.insert(stream.end(), {0x00, 0x00});
  }
  stream.insert(stream.end(), {0x00, 0x01});
  dad::Bytes bmp = Headers(kHeight, 4, 2, 2, static_cast<uint32_t>(stream.size()));
  AppendQuad(bmp, kBottomColor), AppendQuad(bmp, kTopColor);
  bmp.insert(bmp.end(), stream.begin(), stream.end());
  return bmp;
}

struct LogoFormCase {
  const char* name;
  // convert's options before the output and its format, or a hand-built logo.
  std::vector<std::string> options;
  const char* format;
  dad::Bytes (*handBuilt)();
  // What the file must hold for the case to show the form it is named after.
  uint32_t headerSize;
  uint16_t bits;
  uint32_t compression;  // of an info header
};

// "PALETTE3" stands for an image of magenta, green and black: remapped to it,
// the logo has 3 colours and is stored with 4 bits; remapped to the 216 of
// "netscape:", with 8. Both hold the logo's two colours, so none changes.
const LogoFormCase kCases[] = {
    {"info_24bit", {"-type", "TrueColor"}, "BMP3", nullptr, 40, 24, 0},
    {"info_1bit", {"-type", "Palette"}, "BMP3", nullptr, 40, 1, 0},
    {"info_4bit", {"-remap", "PALETTE3", "-type", "Palette"}, "BMP3", nullptr, 40, 4, 0},
    // Left to itself, convert stores 8 bits as RLE8.
    {"info_8bit", {"-remap", "netscape:", "-type", "Palette", "-compress", "None"}, "BMP3", nullptr, 40, 8, 0},
    {"info_32bit", {"-define", "bmp3:alpha=true", "-type", "TrueColorAlpha"}, "BMP3", nullptr, 40, 32, 0},
    {"v5_bitfields_16bit", {"-define", "bmp:subtype=RGB565"}, "BMP", nullptr, 124, 16, 3},
    {"v5_bitfields_32bit", {"-type", "TrueColorAlpha"}, "BMP", nullptr, 124, 32, 3},
    {"top_down_24bit", {}, nullptr, TopDown24, 40, 24, 0},
    {"core_1bit", {"-type", "Palette"}, "BMP2", nullptr, 12, 1, 0},
    {"core_4bit", {"-remap", "PALETTE3", "-type", "Palette"}, "BMP2", nullptr, 12, 4, 0},
    {"core_8bit", {"-remap", "netscape:", "-type", "Palette"}, "BMP2", nullptr, 12, 8, 0},
    {"core_24bit", {"-type", "TrueColor"}, "BMP2", nullptr, 12, 24, 0},
    {"rle8", {"-type", "Palette", "-compress", "RLE"}, "BMP3", nullptr, 40, 8, 1},
    {"rle8_v5", {"-type", "Palette", "-compress", "RLE"}, "BMP", nullptr, 124, 8, 1},
    {"rle4", {}, nullptr, Rle4, 40, 4, 2},
};

// Failures name the case, not its bytes.
void PrintTo(const LogoFormCase& form, std::ostream* out) { *out << form.name; }

class LogoForm : public WineTest, public ::testing::WithParamInterface<LogoFormCase> {
 protected:
  // The logo's bytes, or empty after a failure of convert.
  dad::Bytes MakeLogo(const LogoFormCase& form) {
    if (form.handBuilt) return form.handBuilt();
    const std::string palette = folder_.File("palette3.ppm"), logo = folder_.File("logo.bmp");
    if (RunProgram({"convert", "xc:#FF00FF", "xc:#00FF00", "xc:black", "+append", palette}) != 0) return {};
    const std::string half = std::to_string(kWidth) + "x" + std::to_string(kHeight / 2);
    std::vector<std::string> command = {"convert", "-size", half, "xc:#FF00FF", "-size", half, "xc:#00FF00", "-append"};
    for (const std::string& option : form.options) command.push_back(option == "PALETTE3" ? palette : option);
    command.push_back(std::string(form.format) + ":" + logo);
    if (RunProgram(command) != 0) return {};
    std::ifstream in(logo, std::ios::binary);
    return dad::Bytes(std::istreambuf_iterator<char>(in), {});
  }
};

uint32_t Word(const dad::Bytes& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
  return value;
}

TEST_P(LogoForm, IsDrawnInTheWindow) {
  const LogoFormCase& form = GetParam();
  const dad::Bytes logo = MakeLogo(form);
  ASSERT_GT(logo.size(), 54u) << "convert made no logo";
  const uint32_t headerSize = Word(logo, 14, 4);
  ASSERT_EQ(headerSize, form.headerSize);
  ASSERT_EQ(Word(logo, headerSize == 12 ? 24 : 28, 2), form.bits);
  if (headerSize > 12) {
    ASSERT_EQ(Word(logo, 30, 4), form.compression);
  }

  dad::ArchiveSpec spec = PlainSpec();
  spec.logo = logo;
  Ask("pointer 0 0");  // before the window opens: no button drawn under it
  ASSERT_EQ(OpenWindow(spec), "");
  const std::vector<long> box = Numbers(Ask("rect LogoBox"));
  ASSERT_EQ(box.size(), 4u);
  const Screenshot shot = Screenshot::Take(std::string("logo-") + form.name);
  ASSERT_GT(shot.Width(), 0) << "no screenshot";

  // The logo is smaller than its box: it stands flush right, at the top.
  const int left = static_cast<int>(box[2]) - kWidth, right = static_cast<int>(box[2]) - 1;
  const int top = static_cast<int>(box[1]), middle = top + kHeight / 2, bottom = top + kHeight - 1;
  const Rgb upper = FromColorValue(kTopColor), lower = FromColorValue(kBottomColor);
  EXPECT_EQ(shot.At(left, top), upper) << "top left";
  EXPECT_EQ(shot.At(right, middle - 1), upper) << "upper half's right end";
  EXPECT_EQ(shot.At(left, middle), lower) << "lower half's left end";
  EXPECT_EQ(shot.At(right, bottom), lower) << "bottom right";
}

INSTANTIATE_TEST_SUITE_P(Logo, LogoForm, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LogoFormCase>& info) { return info.param.name; });

}  // namespace
}  // namespace wine

/*
 * Builds test inputs in memory: a 2x2 bitmap assembled field by field in little-endian order, an
 * archive spec with every trailer item filled (its logo is that bitmap), and a helper that points
 * the program at an archive on the host before opening it.
 */
#include "support/ArchiveFixture_native.h"

#include "archive/Trailer.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"

namespace {

// Least significant byte first, as the bitmap's 32-bit fields are stored: 0x00180001 appends 01 00
// 18 00.
void PutWord(dad::Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

dad::Bytes Text(const std::string& text) { return dad::Bytes(text.begin(), text.end()); }

}  // namespace

dad::Bytes SmallBitmap(bool withFileHeader) {
  dad::Bytes info;
  PutWord(info, 40);                             // BITMAPINFOHEADER
  PutWord(info, 2);                              // width
  PutWord(info, 2);                              // height, bottom-up
  // Planes go in the low 16 bits and bits per pixel in the high 16, so one word carries both
  // fields.
  PutWord(info, 1 | 24 << 16);                   // planes, bits per pixel
  for (int i = 0; i < 6; ++i) PutWord(info, 0);  // BI_RGB, sizes, colours
  // Rows of two BGR pixels, padded to four bytes: blue, green / red, white.
  const dad::Bytes pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  info.insert(info.end(), pixels.begin(), pixels.end());
  if (!withFileHeader) return info;
  dad::Bytes file = {'B', 'M'};
  // The whole file's size: 14 header bytes, 40 of info and 16 of pixels, 70 in all. The 14 + 40 =
  // 54 below is where the pixels begin.
  PutWord(file, static_cast<uint32_t>(14 + info.size()));
  PutWord(file, 0);
  PutWord(file, 14 + 40);
  file.insert(file.end(), info.begin(), info.end());
  return file;
}

dad::ArchiveSpec FullArchiveSpec() {
  dad::ArchiveSpec spec;
  spec.stub = Text("MZ stand-in for the extractor program");
  spec.password = "geheim";
  spec.logo = SmallBitmap(true);
  spec.info = Text("{\\rtf1\\ansi Gr\\'fc\\'dfe aus dem Archiv}");
  spec.notice = "Wirklich auspacken?";
  spec.linkCaption = "Zur Homepage";
  spec.linkUrl = "http://example.org/";
  for (size_t i = 0; i < spec.appearance.size(); ++i) spec.appearance[i] = static_cast<uint8_t>(i + 1);
  return spec;
}

void OpenArchiveFile(TMainForm& form, const std::string& hostPath) {
  // The override must come first, since OpenArchive opens the program file as it stands then.
  platform::OverrideProgramFilePath(platform::headless::WindowsPath(hostPath));
  OpenArchive(form);
}

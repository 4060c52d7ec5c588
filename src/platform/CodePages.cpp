/*
 * Converts between UTF-8 and the single-byte code pages in kCodePageTables, found by a linear
 * search on the number. Each table maps bytes 0x80..0xFF to code points, and bytes below 0x80
 * stand for themselves. Decoding looks each byte up directly; encoding scans the 128 entries for
 * each code point, so the first matching byte wins.
 */
#include "platform/CodePages.h"

#include <cstdint>

#include "platform/CodePageTables.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

const CodePageTable* TableOf(int codePage) {
  for (int i = 0; i < kCodePageTableCount; ++i) {
    if (kCodePageTables[i].codePage == codePage) return &kCodePageTables[i];
  }
  return nullptr;
}

uint32_t CodePointOf(const CodePageTable& table, unsigned char byte) {
  if (byte < 0x80) return byte;
  // A zero entry is an unassigned byte, which becomes the code point of its own value: 0x81 gives
  // U+0081.
  const char16_t mapped = table.upper[byte - 0x80];
  return mapped != 0 ? mapped : byte;
}

// -1 when the code page has no byte for the code point.
int ByteOf(const CodePageTable& table, uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (int i = 0; i < 128; ++i) {
    if (table.upper[i] != 0 && table.upper[i] == codePoint) return 0x80 + i;
  }
  return -1;
}

// Converts; false at the first character it cannot convert when not replacing.
bool ToCodePage(const CodePageTable& table, const std::string& utf8, bool replacing, std::string& out) {
  // Each character or kept byte adds one byte, so the output is never longer than the input.
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    uint32_t codePoint;
    if (!NextCodePoint(utf8, at, codePoint)) {
      if (!replacing) return false;
      // When replacing, a byte that does not begin well-formed UTF-8 is copied as it is and the
      // scan moves one byte on.
      out += utf8[at++];
      continue;
    }
    const int byte = ByteOf(table, codePoint);
    if (byte < 0 && !replacing) return false;
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return true;
}

}  // namespace

bool IsSupportedCodePage(int codePage) { return TableOf(codePage) != nullptr; }

std::string CodePageToUtf8(int codePage, const std::string& text) {
  const CodePageTable* table = TableOf(codePage);
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // With an unknown code page, each byte becomes the code point of its own value.
    AppendUtf8(table != nullptr ? CodePointOf(*table, byte) : byte, out);
  }
  return out;
}

std::optional<std::string> Utf8ToCodePage(int codePage, const std::string& utf8) {
  const CodePageTable* table = TableOf(codePage);
  std::string out;
  if (table == nullptr || !ToCodePage(*table, utf8, false, out)) return std::nullopt;
  return out;
}

std::string Utf8ToCodePageReplacing(int codePage, const std::string& utf8) {
  const CodePageTable* table = TableOf(codePage);
  std::string out;
  // With an unknown code page the text comes back unchanged. ToCodePage's result is not checked
  // below, because when replacing it always returns true.
  if (table == nullptr) return utf8;
  ToCodePage(*table, utf8, true, out);
  return out;
}

}  // namespace platform

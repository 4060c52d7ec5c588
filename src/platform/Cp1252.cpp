/*
 * Converts text between UTF-8 and CP1252 byte by byte. CodePointOf turns a byte into a code point
 * and ByteOf turns a code point back into a byte; both use the 32-entry table only for 0x80..0x9F
 * and treat every other byte as its own code point. The two UTF-8 converters read characters with
 * NextCodePoint. Utf8ToCp1252 gives up on the first bad sequence or unmappable character, while
 * Utf8ToCp1252Replacing substitutes or copies and carries on.
 */
#include "platform/Cp1252.h"

#include <cstdint>

#include "platform/Utf8.h"

using platform::AppendUtf8;
using platform::NextCodePoint;

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks a byte CP1252 leaves
// unassigned. Every other byte is the code point of its own value.
const char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

uint32_t CodePointOf(unsigned char byte) {
  if (byte < 0x80 || byte > 0x9F) return byte;
  char16_t mapped = kHighControls[byte - 0x80];
  // A zero entry is an unassigned byte, which maps to its own value, so byte 0x81 becomes U+0081.
  return mapped ? mapped : byte;
}

// -1 when CP1252 has no byte for the code point.
int ByteOf(uint32_t code_point) {
  // These ranges map straight back, e.g. U+00E9 gives 0xE9; code points 0x80..0x9F fall through to
  // the table search.
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<int>(code_point);
  }
  // The table index i stands for byte 0x80 + i; zero entries are skipped so they never match.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == code_point) return 0x80 + i;
  }
  return -1;
}

}  // namespace

std::optional<std::string> Utf8ToCp1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    uint32_t code_point;
    // The loop ends only because NextCodePoint moves `at` past each character it reads.
    if (!NextCodePoint(utf8, at, code_point)) return std::nullopt;
    int byte = ByteOf(code_point);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

std::string Utf8ToCp1252Replacing(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    uint32_t code_point;
    // On a malformed sequence one byte is copied unchanged and skipped, so decoding resumes at the
    // next byte.
    if (!NextCodePoint(utf8, at, code_point)) {
      out += utf8[at++];
      continue;
    }
    const int byte = ByteOf(code_point);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

bool IsUtf8(const std::string& text) {
  size_t at = 0;
  uint32_t code_point;
  while (at < text.size()) {
    if (!NextCodePoint(text, at, code_point)) return false;
  }
  return true;
}

std::string Cp1252ToUtf8(const std::string& cp1252) {
  std::string out;
  // The reserve is only an estimate: each byte needs one to three UTF-8 bytes.
  out.reserve(cp1252.size() * 2);
  for (char c : cp1252) AppendUtf8(CodePointOf(static_cast<unsigned char>(c)), out);
  return out;
}

uint8_t Cp1252Upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  // Latin-1 lower-case letters sit 32 above their capitals, e.g. 0xE9 becomes 0xC9; 0xF7 is
  // skipped, and 0xFF is handled in the switch below.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

std::string Cp1252Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(Cp1252Upper(static_cast<uint8_t>(c)));
  return upper;
}

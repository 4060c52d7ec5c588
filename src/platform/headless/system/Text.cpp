#include "platform/Text.h"

#include <cstdint>

namespace platform {

namespace {

// Upper case of a CP1252 byte: ASCII, the Latin-1 letters and the four pairs
// that CP1252 adds in 0x80..0x9F.
uint8_t UpperCp1252(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

}  // namespace

bool TextEqualIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCp1252(static_cast<uint8_t>(a[i])) != UpperCp1252(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

}  // namespace platform

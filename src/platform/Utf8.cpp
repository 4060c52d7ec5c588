/*
 * Encodes and decodes UTF-8 one code point at a time for the code page conversions. AppendUtf8
 * writes one to three bytes. NextCodePoint reads one sequence at a position and moves the position
 * past it only when the whole sequence is well formed.
 */
#include "platform/Utf8.h"

namespace platform {

void AppendUtf8(uint32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

bool NextCodePoint(const std::string& text, size_t& at, uint32_t& code_point) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  // The length comes from the lead byte: 0xC3 gives 2 and 0xE2 gives 3, while a continuation byte
  // (0x80 to 0xBF) gives 0 and is refused.
  int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return false;
  static const uint32_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  code_point = lead & kLeadMask[length];
  for (int i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // An overlong form decodes below the smallest value for its length: C0 AF decodes to 0x2F, which
  // is under 0x80, so it is refused.
  if (code_point < kSmallest[length] || code_point > 0x10FFFF) return false;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  at += static_cast<size_t>(length);
  return true;
}

}  // namespace platform

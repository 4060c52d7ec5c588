/*
 * Headless archive texts are treated as CP1252. Names match case-insensitively by comparing
 * Cp1252Upper of each byte, and conversions to and from UTF-8 go through the CP1252 helpers,
 * replacing what CP1252 cannot hold.
 */
#include "platform/Text.h"

#include <cstdint>

#include "platform/Cp1252.h"
#include "platform/Overrides.h"

namespace platform {

bool TextEqualIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Cp1252Upper(static_cast<uint8_t>(a[i])) != Cp1252Upper(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

std::string SystemArchiveTextToUtf8(const std::string& text) { return Cp1252ToUtf8(text); }

std::string SystemUtf8ToArchiveText(const std::string& utf8) { return Utf8ToCp1252Replacing(utf8); }

}  // namespace platform

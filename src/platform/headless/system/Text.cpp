#include "platform/Text.h"

#include <cstdint>

#include "platform/Cp1252.h"

namespace platform {

namespace {

ArchiveCodePage codePageOverride;

}  // namespace

bool TextEqualIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Cp1252Upper(static_cast<uint8_t>(a[i])) != Cp1252Upper(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

std::string ArchiveTextToUtf8(const std::string& text) {
  return codePageOverride.toUtf8 != nullptr ? codePageOverride.toUtf8(text) : Cp1252ToUtf8(text);
}

std::string Utf8ToArchiveText(const std::string& utf8) {
  return codePageOverride.fromUtf8 != nullptr ? codePageOverride.fromUtf8(utf8) : Utf8ToCp1252Replacing(utf8);
}

void OverrideArchiveCodePage(const ArchiveCodePage& codePage) { codePageOverride = codePage; }

}  // namespace platform

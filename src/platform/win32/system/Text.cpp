#include "platform/Text.h"

#include <windows.h>

#include "platform/win32/system/WideText.h"

namespace platform {

namespace {

ArchiveCodePage codePageOverride;

}  // namespace

bool TextEqualIgnoreCase(const std::string& a, const std::string& b) {
  // CompareStringW alone may call texts of different length equal (ignorable
  // characters); the program's rule is that they never match.
  if (a.size() != b.size()) return false;
  const std::wstring wideA = win32::Wide(ArchiveTextToUtf8(a)), wideB = win32::Wide(ArchiveTextToUtf8(b));
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.data(), static_cast<int>(wideA.size()),
                        wideB.data(), static_cast<int>(wideB.size())) == CSTR_EQUAL;
}

std::string ArchiveTextToUtf8(const std::string& text) {
  if (codePageOverride.toUtf8 != nullptr) return codePageOverride.toUtf8(text);
  if (text.empty()) return text;
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return win32::Utf8(wide);
}

std::string Utf8ToArchiveText(const std::string& utf8) {
  if (codePageOverride.fromUtf8 != nullptr) return codePageOverride.fromUtf8(utf8);
  const std::wstring wide = win32::Wide(utf8);
  if (wide.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length, nullptr, nullptr);
  return text;
}

void OverrideArchiveCodePage(const ArchiveCodePage& codePage) { codePageOverride = codePage; }

}  // namespace platform

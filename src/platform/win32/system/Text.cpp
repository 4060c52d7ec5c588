#include "platform/Text.h"

#include <windows.h>

#include "platform/Overrides.h"
#include "platform/win32/system/WideText.h"

namespace platform {

bool TextEqualIgnoreCase(const std::string& a, const std::string& b) {
  // CompareStringW alone may call texts of different length equal (ignorable
  // characters); the program's rule is that they never match.
  if (a.size() != b.size()) return false;
  const std::wstring wideA = win32::Wide(ArchiveTextToUtf8(a)), wideB = win32::Wide(ArchiveTextToUtf8(b));
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.data(), static_cast<int>(wideA.size()),
                        wideB.data(), static_cast<int>(wideB.size())) == CSTR_EQUAL;
}

std::string SystemArchiveTextToUtf8(const std::string& text) { return win32::Utf8(win32::Wide(text, CP_ACP)); }

std::string SystemUtf8ToArchiveText(const std::string& utf8) { return win32::Narrow(win32::Wide(utf8), CP_ACP); }

}  // namespace platform

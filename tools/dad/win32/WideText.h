// Between dad's UTF-8 and the UTF-16 of Windows' wide API, and the system's
// own words for an error code.
#pragma once

#include <string>

namespace dad::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// FormatMessage's text for a GetLastError code, without the line end.
std::string SystemMessage(unsigned long error);

}  // namespace dad::win32

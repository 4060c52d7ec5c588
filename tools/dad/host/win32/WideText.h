// Between dad's UTF-8 and the UTF-16 of Windows' wide API, and the system's
// own words for an error code.
#pragma once

#include <string>

#include "platform/win32/system/WideText.h"

namespace dad::win32 {

using platform::win32::Utf8;
using platform::win32::Wide;

// FormatMessage's text for a GetLastError code, without the line end.
std::string SystemMessage(unsigned long error);

}  // namespace dad::win32

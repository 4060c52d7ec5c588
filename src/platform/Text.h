// Text comparison as the system does it.
#pragma once

#include <string>

namespace platform {

// CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) == CSTR_EQUAL on Windows;
// elsewhere a CP1252 case fold. Texts of different length never match.
bool TextEqualIgnoreCase(const std::string& a, const std::string& b);

}  // namespace platform

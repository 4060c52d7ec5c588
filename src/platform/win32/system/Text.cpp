#include "platform/Text.h"

#include <windows.h>

namespace platform {

bool TextEqualIgnoreCase(const std::string& a, const std::string& b) {
  // CompareStringA alone may call texts of different length equal (ignorable
  // characters); the program's rule is that they never match.
  if (a.size() != b.size()) return false;
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace platform

#include "crypto/PasswordPreparation.h"

#include <algorithm>

namespace {

// 0..15 for a hex digit in either case, -1 for anything else.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The partial result may hold secret bytes: zero it where it lies before it is
// released. The volatile stores keep the compiler from dropping them.
void WipeText(std::string& text) {
  volatile char* bytes = &text[0];
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

}  // namespace

std::string PreparePassword(const std::string& typed) {
  std::string prepared;
  const size_t length = typed.size();
  size_t i = 0;
  while (i < length) {
    if (typed[i] != '$') {
      prepared += typed[i];
      i += 1;
    } else if (i + 1 < length && typed[i + 1] == '$') {
      prepared += '$';
      i += 2;
    } else {
      const int high = i + 2 < length ? HexDigitValue(typed[i + 1]) : -1;
      const int low = i + 2 < length ? HexDigitValue(typed[i + 2]) : -1;
      if (high < 0 || low < 0) {
        WipeText(prepared);
        return prepared;
      }
      prepared += static_cast<char>(16 * high + low);
      i += 3;
    }
  }
  return prepared;
}

TKeyBlock MakeKeyBlock(const std::string& password) {
  TKeyBlock block{};
  std::copy_n(password.begin(), std::min(password.size(), block.size()), block.begin());
  return block;
}

// PreparePassword and MakeKeyBlock on any typed text. Properties beside "no
// crash": a text without "$" is taken unchanged; any prepared password, typed
// again as one "$hh" escape per byte, prepares to itself; the key block is its
// first 32 bytes, zero-filled.
#include <algorithm>
#include <cstdio>
#include <string>

#include "crypto/PasswordPreparation.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string AsEscapes(const std::string& bytes) {
  std::string typed;
  char escape[4];
  for (unsigned char byte : bytes) {
    std::snprintf(escape, sizeof escape, "$%02x", byte);
    typed += escape;
  }
  return typed;
}

void CheckKeyBlock(const std::string& password) {
  const TKeyBlock key = MakeKeyBlock(password);
  const size_t n = std::min<size_t>(password.size(), key.size());
  fuzz::Require(std::equal(key.begin(), key.begin() + n, password.begin(),
                           [](uint8_t k, char p) { return k == static_cast<uint8_t>(p); }),
                "the key starts with the password");
  fuzz::Require(std::all_of(key.begin() + n, key.end(), [](uint8_t b) { return b == 0; }),
                "the key is zero-filled behind the password");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const std::string prepared = PreparePassword(typed);
  if (typed.find('$') == std::string::npos) fuzz::Require(prepared == typed, "a text without $ stays as typed");
  fuzz::Require(prepared.size() <= typed.size(), "escapes never lengthen the text");
  fuzz::Require(PreparePassword(AsEscapes(prepared)) == prepared, "escaped bytes prepare to themselves");
  CheckKeyBlock(prepared);
  return 0;
}

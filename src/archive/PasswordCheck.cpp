#include "archive/PasswordCheck.h"

#include <algorithm>

#include "archive/Trailer.h"
#include "crypto/SecHash.h"

bool HashPassword(TMainForm& form, const std::string& password) {
  TSecHash hash;
  TDigest digest;
  hash.HashString(password, digest.data());
  form.PasswordDigest = digest;
  return true;
}

bool CheckPasswordDigest(TMainForm& form) {
  std::optional<std::string> stored = ReadTailBytes(form, DigestTail(form.NoticeEnd), kDigestSize);
  return stored && std::equal(stored->begin(), stored->end(), form.PasswordDigest.begin(),
                              [](char s, uint8_t d) { return static_cast<uint8_t>(s) == d; });
}

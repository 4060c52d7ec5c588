#include "crypto/Hkdf.h"

#include "crypto/HmacSha256.h"

TSha256Digest HkdfExtract(const std::vector<uint8_t>& salt, const uint8_t* inputKey, size_t inputKeySize) {
  // An absent salt is a string of HashLen zeros, which as an HMAC key is the
  // same as no key at all.
  return THmacSha256::Of(salt.data(), salt.size(), inputKey, inputKeySize);
}

std::vector<uint8_t> HkdfExpand(const TSha256Digest& pseudoRandomKey, const std::string& info, size_t length) {
  std::vector<uint8_t> output;
  if (length > 255 * TSha256Digest().size()) return output;
  TSha256Digest previous{};
  for (uint8_t counter = 1; output.size() < length; ++counter) {
    THmacSha256 mac(pseudoRandomKey.data(), pseudoRandomKey.size());
    if (counter > 1) mac.Update(previous.data(), previous.size());
    mac.Update(info.data(), info.size());
    mac.Update(&counter, 1);
    previous = mac.Finish();
    for (size_t i = 0; i < previous.size() && output.size() < length; ++i) output.push_back(previous[i]);
  }
  return output;
}

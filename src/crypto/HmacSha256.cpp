/*
 * Computes HMAC-SHA256. The constructor prepares the inner hash with key ^ 0x36 and the outer hash
 * with key ^ 0x5c. Update feeds only the inner hash, and Finish feeds the inner digest into the
 * outer hash.
 */
#include "crypto/HmacSha256.h"

#include <cstring>

THmacSha256::THmacSha256(const void* key, size_t keySize) {
  uint8_t block[TSha256::kBlockSize] = {};
  // A key longer than 64 bytes is replaced by its SHA-256; shorter keys are zero-padded.
  if (keySize > sizeof block) {
    const TSha256Digest hashed = TSha256::Of(key, keySize);
    std::memcpy(block, hashed.data(), hashed.size());
  } else if (keySize > 0) {
    std::memcpy(block, key, keySize);
  }
  uint8_t pad[TSha256::kBlockSize];
  for (size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x36;
  inner_.Update(pad, sizeof pad);
  for (size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x5c;
  outer_.Update(pad, sizeof pad);
}

void THmacSha256::Update(const void* data, size_t size) { inner_.Update(data, size); }

TSha256Digest THmacSha256::Finish() {
  const TSha256Digest inner = inner_.Finish();
  outer_.Update(inner.data(), inner.size());
  return outer_.Finish();
}

TSha256Digest THmacSha256::Of(const void* key, size_t keySize, const void* data, size_t size) {
  THmacSha256 mac(key, keySize);
  mac.Update(data, size);
  return mac.Finish();
}

bool TagsEqual(const uint8_t* a, const uint8_t* b, size_t size) {
  uint8_t difference = 0;
  // Reads every byte before deciding, so the loop count depends only on size.
  for (size_t i = 0; i < size; ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

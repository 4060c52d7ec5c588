// HMAC-SHA256 (RFC 2104, FIPS 198-1), fed in pieces. A copy of an object
// carries on from the same state: a prefix shared by several messages is
// hashed once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/Sha256.h"

class THmacSha256 {
 public:
  THmacSha256(const void* key, size_t keySize);
  void Update(const void* data, size_t size);
  // The tag of everything fed; the object is then spent.
  TSha256Digest Finish();

  static TSha256Digest Of(const void* key, size_t keySize, const void* data, size_t size);

 private:
  TSha256 inner_, outer_;
};

// Equal tags, compared in time that does not depend on where they differ.
bool TagsEqual(const uint8_t* a, const uint8_t* b, size_t size);

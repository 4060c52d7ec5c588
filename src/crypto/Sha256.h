// SHA-256 (FIPS 180-4), fed in pieces of any size. Whole blocks are hashed
// where the caller holds them, with the SHA extensions where the CPU has them
// (Sha256Hardware.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using TSha256Digest = std::array<uint8_t, 32>;

class TSha256 {
 public:
  static constexpr size_t kBlockSize = 64;

  TSha256();
  void Update(const void* data, size_t size);
  // The digest of everything fed; the object is then spent.
  TSha256Digest Finish();

  static TSha256Digest Of(const void* data, size_t size);

 private:
  uint32_t state_[8];
  uint8_t buffer_[kBlockSize];
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes fed
};

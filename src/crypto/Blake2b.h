// BLAKE2b (RFC 7693) without a key, digests of 1 to 64 bytes, fed in pieces.
#pragma once

#include <cstddef>
#include <cstdint>

class TBlake2b {
 public:
  static constexpr size_t kBlockSize = 128;
  static constexpr size_t kMaxDigestSize = 64;

  // digestSize: 1..64.
  explicit TBlake2b(size_t digestSize);
  void Update(const void* data, size_t size);
  // digestSize bytes to `digest`; the object is then spent.
  void Finish(uint8_t* digest);

 private:
  void Compress(bool last);

  uint64_t h_[8];
  uint64_t counter_ = 0;  // bytes compressed or buffered before the current block
  uint8_t buffer_[kBlockSize];
  size_t buffered_ = 0;
  size_t digestSize_;
};

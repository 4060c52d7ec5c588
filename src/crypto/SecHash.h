// SHA-1 (FIPS 180-4) with the archive's digest byte order: H0..H4, each word
// written least significant byte first. Every 4-byte group of the standard
// digest therefore stands reversed.
#pragma once

#include <cstdint>
#include <string>

class TSecHash {
 public:
  // Hashes `length` bytes from scratch into 20 bytes at `digest`.
  void HashBuffer(const void* data, int32_t length, uint8_t* digest);
  void HashString(const std::string& text, uint8_t* digest);

 private:
  void Compress();

  uint32_t a_, b_, c_, d_, e_;
  uint32_t h_[5];
  uint8_t block_[64];
  uint32_t w_[80];
  uint32_t k_[80];
};

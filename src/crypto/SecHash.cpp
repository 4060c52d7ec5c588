#include "crypto/SecHash.h"

#include <cstring>

namespace {

inline uint32_t RotateLeft(uint32_t word, int bits) { return (word << bits) | (word >> (32 - bits)); }

void StoreBigEndian64(uint64_t value, uint8_t* bytes) {
  for (int i = 7; i >= 0; --i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

}  // namespace

void TSecHash::HashBuffer(const void* data, int32_t length, uint8_t* digest) {
  static const uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  for (int i = 0; i < 5; ++i) h_[i] = kInitial[i];
  for (int t = 0; t < 80; ++t) {
    k_[t] = t < 20 ? 0x5A827999 : t < 40 ? 0x6ED9EBA1 : t < 60 ? 0x8F1BBCDC : 0xCA62C1D6;
  }

  // A negative length hashes nothing rather than reading before the data.
  const uint32_t total = length > 0 ? static_cast<uint32_t>(length) : 0;
  const uint8_t* input = static_cast<const uint8_t*>(data);
  uint32_t left = total;
  for (; left >= 64; left -= 64, input += 64) {
    std::memcpy(block_, input, 64);
    Compress();
  }

  // The 0x80 marker right behind the data; the length field needs a block of
  // its own when the marker leaves fewer than 8 bytes.
  std::memset(block_, 0, 64);
  if (left > 0) std::memcpy(block_, input, left);
  block_[left] = 0x80;
  if (left >= 56) {
    Compress();
    std::memset(block_, 0, 64);
  }
  StoreBigEndian64(uint64_t{total} * 8, block_ + 56);
  Compress();

  // The archive stores each word least significant byte first.
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(h_[i] >> (8 * j));
  }
}

void TSecHash::HashString(const std::string& text, uint8_t* digest) {
  HashBuffer(text.data(), static_cast<int32_t>(text.size()), digest);
}

void TSecHash::Compress() {
  for (int t = 0; t < 16; ++t) {
    const uint8_t* p = block_ + 4 * t;
    w_[t] = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }
  for (int t = 16; t < 80; ++t) {
    w_[t] = RotateLeft(w_[t - 3] ^ w_[t - 8] ^ w_[t - 14] ^ w_[t - 16], 1);
  }
  a_ = h_[0];
  b_ = h_[1];
  c_ = h_[2];
  d_ = h_[3];
  e_ = h_[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f;
    if (t < 20) {
      f = (b_ & c_) | (~b_ & d_);  // Ch
    } else if (t >= 40 && t < 60) {
      f = (b_ & c_) | (b_ & d_) | (c_ & d_);  // Maj
    } else {
      f = b_ ^ c_ ^ d_;  // Parity
    }
    const uint32_t temp = RotateLeft(a_, 5) + f + e_ + k_[t] + w_[t];
    e_ = d_;
    d_ = c_;
    c_ = RotateLeft(b_, 30);
    b_ = a_;
    a_ = temp;
  }
  h_[0] += a_;
  h_[1] += b_;
  h_[2] += c_;
  h_[3] += d_;
  h_[4] += e_;
}

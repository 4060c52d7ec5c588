/*
 * Computes unkeyed BLAKE2b. The constructor folds the digest length into the initial state. Update
 * gathers input into 128-byte blocks and compresses a full block only once more input arrives.
 * Finish zero-pads the held block, compresses it with the final flag, and writes the state's bytes
 * little-endian, cut to the digest size. counter_ carries the byte count into every compression.
 */
#include "crypto/Blake2b.h"

#include <cstring>

namespace {

const uint64_t kInitial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
                              0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

const uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
};

inline uint64_t RotateRight(uint64_t word, int bits) { return (word >> bits) | (word << (64 - bits)); }

inline uint64_t LoadLe64(const uint8_t* bytes) {
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
  return word;
}

inline void Mix(uint64_t* v, int a, int b, int c, int d, uint64_t x, uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = RotateRight(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = RotateRight(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = RotateRight(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = RotateRight(v[b] ^ v[c], 63);
}

}  // namespace

// For a 64-byte digest the parameter word is 0x01010040: the length sits in byte 0, key length 0
// in byte 1, and fanout and depth in bytes 2 and 3.
TBlake2b::TBlake2b(size_t digestSize) : digestSize_(digestSize) {
  std::memcpy(h_, kInitial, sizeof h_);
  // Parameter block: digest length, no key, fanout 1, depth 1.
  h_[0] ^= 0x01010000 ^ static_cast<uint64_t>(digestSize);
}

void TBlake2b::Compress(bool last) {
  uint64_t m[16], v[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLe64(buffer_ + 8 * i);
  for (int i = 0; i < 8; ++i) {
    v[i] = h_[i];
    v[i + 8] = kInitial[i];
  }
  v[12] ^= counter_;  // the counter's high word stays 0: no input reaches 2^64 bytes
  if (last) v[14] = ~v[14];
  // Twelve rounds, one per kSigma row; rows 10 and 11 repeat rows 0 and 1.
  for (const uint8_t* s : kSigma) {
    Mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    Mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    Mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    Mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    Mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    Mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    Mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    Mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  // Feed-forward: both halves of v fold back into the chain value.
  for (int i = 0; i < 8; ++i) h_[i] ^= v[i] ^ v[i + 8];
}

// A full buffer is compressed only once more input arrives: the last block
// must be compressed with the final flag.
void TBlake2b::Update(const void* data, size_t size) {
  const uint8_t* input = static_cast<const uint8_t*>(data);
  while (size > 0) {
    if (buffered_ == kBlockSize) {
      counter_ += kBlockSize;
      Compress(false);
      buffered_ = 0;
    }
    // Takes what fits in the rest of the buffer, so a 200-byte input fills 128 bytes, then 72
    // bytes after one compression.
    const size_t taken = size < kBlockSize - buffered_ ? size : kBlockSize - buffered_;
    std::memcpy(buffer_ + buffered_, input, taken);
    buffered_ += taken;
    input += taken;
    size -= taken;
  }
}

void TBlake2b::Finish(uint8_t* digest) {
  // For 200 bytes the final counter is 200. For empty input a single all-zero block is compressed
  // with counter 0.
  counter_ += buffered_;
  std::memset(buffer_ + buffered_, 0, kBlockSize - buffered_);
  Compress(true);
  for (size_t i = 0; i < digestSize_; ++i) digest[i] = static_cast<uint8_t>(h_[i / 8] >> (8 * (i % 8)));
}

/*
 * Computes SHA-256 over input fed in pieces. Update tops up a partial block in buffer_, hands
 * whole blocks straight from the caller's memory to CompressBlocks, and keeps any tail under 64
 * bytes. CompressBlocks asks ActiveSha256Path on each call whether to use the portable round loop
 * or CompressSha256BlocksShaNi; that choice depends on the process-wide gForcePlain switch and the
 * CPU check. Finish pads the tail and compresses the last one or two blocks.
 */
#include "crypto/Sha256.h"

#include <cstring>

#include "crypto/Sha256Hardware.h"

const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

namespace {

// The 64-bit message length fills the last 8 bytes of a block, offsets 56 to 63.
constexpr size_t kLengthOffset = TSha256::kBlockSize - 8;

// One switch for every TSha256 object, read afresh by each CompressBlocks call.
bool gForcePlain = false;

// bits must be 1..31, since a shift by 32 is undefined for a 32-bit word; the callers pass 2 to
// 25.
inline uint32_t RotateRight(uint32_t word, int bits) { return (word >> bits) | (word << (32 - bits)); }

// Message words are big-endian whatever the host order: bytes 01 02 03 04 give 0x01020304.
inline uint32_t LoadBe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

inline void StoreBe32(uint8_t* bytes, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
}

void CompressBlockPlain(uint32_t state[8], const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = LoadBe32(block + 4 * t);
  // Each of words 16..63 mixes four earlier words, so they are built in increasing order.
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 = RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) + ((e & f) ^ (~e & g)) +
                        kSha256RoundConstants[t] + w[t];
    const uint32_t t2 = (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The block's result is added, modulo 2^32, to the state it started from rather than replacing
  // it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

void CompressBlocks(uint32_t state[8], const uint8_t* data, size_t blocks) {
  // The path is asked for per call, so a SetSha256Path between Update calls changes the path for
  // the blocks that follow.
  if (ActiveSha256Path() == Sha256Path::Hardware) {
    CompressSha256BlocksShaNi(state, data, blocks);
    return;
  }
  for (; blocks > 0; --blocks, data += TSha256::kBlockSize) CompressBlockPlain(state, data);
}

}  // namespace

void SetSha256Path(Sha256Path path) { gForcePlain = path == Sha256Path::Plain; }

Sha256Path ActiveSha256Path() { return !gForcePlain && CpuHasShaNi() ? Sha256Path::Hardware : Sha256Path::Plain; }

TSha256::TSha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Example: with 60 bytes buffered and 10 fed, 4 complete the buffer, which is compressed. The 6
// left make no whole block and become the new buffered tail.
void TSha256::Update(const void* data, size_t size) {
  const uint8_t* input = static_cast<const uint8_t*>(data);
  length_ += size;
  if (buffered_ > 0) {
    const size_t taken = size < kBlockSize - buffered_ ? size : kBlockSize - buffered_;
    std::memcpy(buffer_ + buffered_, input, taken);
    buffered_ += taken;
    input += taken;
    size -= taken;
    if (buffered_ < kBlockSize) return;
    CompressBlocks(state_, buffer_, 1);
    buffered_ = 0;
  }
  const size_t blocks = size / kBlockSize;
  CompressBlocks(state_, input, blocks);
  input += blocks * kBlockSize;
  size -= blocks * kBlockSize;
  if (size > 0) std::memcpy(buffer_, input, size);
  buffered_ = size;
}

// The 0x80 byte, zeros, and the length in bits in the last 8 bytes of a block:
// a second block when fewer than 9 bytes are left in this one.
TSha256Digest TSha256::Finish() {
  const uint64_t bits = length_ * 8;
  // Update leaves at most 63 bytes buffered, so the 0x80 byte always fits.
  buffer_[buffered_++] = 0x80;
  // Example: 56 bytes buffered become 57 with 0x80, which is past offset 56. They are zero-filled
  // to 64 and compressed, and the length goes in a following block of zeros. With 55 bytes
  // buffered, the 56 that result leave exactly room for the length.
  if (buffered_ > kLengthOffset) {
    std::memset(buffer_ + buffered_, 0, kBlockSize - buffered_);
    CompressBlocks(state_, buffer_, 1);
    buffered_ = 0;
  }
  std::memset(buffer_ + buffered_, 0, kLengthOffset - buffered_);
  StoreBe32(buffer_ + kLengthOffset, static_cast<uint32_t>(bits >> 32));
  StoreBe32(buffer_ + kLengthOffset + 4, static_cast<uint32_t>(bits));
  CompressBlocks(state_, buffer_, 1);
  TSha256Digest digest;
  for (int i = 0; i < 8; ++i) StoreBe32(&digest[4 * i], state_[i]);
  return digest;
}

TSha256Digest TSha256::Of(const void* data, size_t size) {
  TSha256 hash;
  hash.Update(data, size);
  return hash.Finish();
}

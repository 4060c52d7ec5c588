// AES-256 CBC decryption with the AES-NI instructions.
//
// Only the functions marked with the target attribute use AES and SSE2 (or
// VAES and AVX2), so the rest of the program still runs on CPUs without them;
// CpuHasAesNi and CpuHasVaes decide. With VAES, one instruction works on two
// blocks in a 256-bit register, which doubles the rate on CPUs that have it.
// The inverted schedule is exactly what AESDEC expects: round keys 1..13 carry
// InvMixColumns, and each word holds its four bytes in memory order, so round
// key r is the 16 bytes at word 4r on these little-endian targets.
#include "crypto/AesHardware.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

namespace {

constexpr int kRounds = 14;
// Registers decrypted side by side: AESDEC takes several cycles, but a new one
// can start every cycle or two, and CBC blocks decrypt independently. 32-bit
// code has eight vector registers, which four lanes and a round key leave
// unspilled; 64-bit code has sixteen.
constexpr int kLanes = sizeof(void*) == 8 ? 8 : 4;

__attribute__((target("aes,sse2"))) inline __m128i Load(const void* bytes) {
  return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}

__attribute__((target("aes,sse2"))) inline void Store(void* bytes, __m128i value) {
  _mm_storeu_si128(static_cast<__m128i*>(bytes), value);
}

// Decrypts `lanes` blocks at `data` in place; `chain` moves to the last
// ciphertext block. Plaintext is stored from the back, so each block's
// predecessor is still ciphertext when it is read.
template <int lanes>
__attribute__((target("aes,sse2"), always_inline)) inline void DecryptLanes(const __m128i keys[kRounds + 1],
                                                                            __m128i& chain, uint8_t* data) {
  __m128i state[lanes];
#pragma GCC unroll 8
  for (int i = 0; i < lanes; ++i) state[i] = _mm_xor_si128(Load(data + 16 * i), keys[kRounds]);
#pragma GCC unroll 13
  for (int round = kRounds - 1; round > 0; --round) {
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) state[i] = _mm_aesdec_si128(state[i], keys[round]);
  }
  const __m128i last = Load(data + 16 * (lanes - 1));
#pragma GCC unroll 8
  for (int i = lanes - 1; i >= 0; --i) {
    const __m128i previous = i > 0 ? Load(data + 16 * (i - 1)) : chain;
    Store(data + 16 * i, _mm_xor_si128(_mm_aesdeclast_si128(state[i], keys[0]), previous));
  }
  chain = last;
}

// 2 * kLanes blocks at `data` in place, two to a register. A register's previous
// ciphertext is the pair starting one block earlier; for the first pair, the
// chain and block 0.
__attribute__((target("aes,vaes,avx2"), always_inline)) inline void DecryptWideLanes(const __m256i keys[kRounds + 1],
                                                                                     __m128i& chain, uint8_t* data) {
  __m256i state[kLanes];
#pragma GCC unroll 8
  for (int i = 0; i < kLanes; ++i) {
    state[i] = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * i)), keys[kRounds]);
  }
#pragma GCC unroll 13
  for (int round = kRounds - 1; round > 0; --round) {
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i) state[i] = _mm256_aesdec_epi128(state[i], keys[round]);
  }
  const __m128i last = Load(data + 32 * kLanes - 16);
  const __m256i first = _mm256_inserti128_si256(_mm256_castsi128_si256(chain), Load(data), 1);
#pragma GCC unroll 8
  for (int i = kLanes - 1; i >= 0; --i) {
    const __m256i previous = i > 0 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * i - 16)) : first;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + 32 * i),
                        _mm256_xor_si256(_mm256_aesdeclast_epi128(state[i], keys[0]), previous));
  }
  chain = last;
}

// Decrypts the whole turns of 2 * kLanes blocks; returns the blocks done.
__attribute__((target("aes,vaes,avx2"), force_align_arg_pointer)) int64_t DecryptCbcBlocksVaes(
    const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data, int64_t blocks) {
  constexpr int kTurn = 2 * kLanes;
  __m256i keys[kRounds + 1];
  for (int round = 0; round <= kRounds; ++round) {
    keys[round] = _mm256_broadcastsi128_si256(Load(&schedule[4 * round]));
  }
  __m128i running = Load(chain);
  const int64_t done = blocks - blocks % kTurn;
  for (int64_t b = 0; b < done; b += kTurn) DecryptWideLanes(keys, running, data + 16 * b);
  Store(chain, running);
  // Leaves the upper halves clean: SSE code after AVX code is slow otherwise,
  // and -Os does not add this by itself.
  _mm256_zeroupper();
  return done;
}

}  // namespace

// The 32-bit Windows ABI promises only 4-byte stack alignment; the round keys
// kept on the stack need 16.
__attribute__((target("aes,sse2"), force_align_arg_pointer)) void DecryptCbcBlocksAesNi(const TKeySchedule& schedule,
                                                                                        uint8_t chain[16],
                                                                                        uint8_t* data, int64_t blocks) {
  if (CpuHasVaes()) {
    const int64_t done = DecryptCbcBlocksVaes(schedule, chain, data, blocks);
    data += 16 * done;
    blocks -= done;
  }
  __m128i keys[kRounds + 1];
  for (int round = 0; round <= kRounds; ++round) keys[round] = Load(&schedule[4 * round]);
  __m128i running = Load(chain);
  for (; blocks >= kLanes; blocks -= kLanes, data += 16 * kLanes) {
    DecryptLanes<kLanes>(keys, running, data);
  }
  for (; blocks > 0; --blocks, data += 16) DecryptLanes<1>(keys, running, data);
  Store(chain, running);
}

#else

void DecryptCbcBlocksAesNi(const TKeySchedule&, uint8_t*, uint8_t*, int64_t) {}

#endif

// AES-256 CBC decryption with the AES-NI instructions.
//
// Only the functions marked with the target attribute use AES and SSE2, so the
// rest of the program still runs on CPUs without them; CpuHasAesNi decides.
// The inverted schedule is exactly what AESDEC expects: round keys 1..13 carry
// InvMixColumns, and each word holds its four bytes in memory order, so round
// key r is the 16 bytes at word 4r on these little-endian targets.
#include "crypto/AesHardware.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <wmmintrin.h>

namespace {

constexpr int kRounds = 14;
// Blocks decrypted side by side: AESDEC takes several cycles, but a new one
// can start every cycle or two, and CBC blocks decrypt independently.
constexpr int kLanes = 8;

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
__attribute__((target("aes,sse2"), always_inline)) inline void DecryptLanes(
    const __m128i keys[kRounds + 1], __m128i& chain, uint8_t* data) {
  __m128i state[lanes];
#pragma GCC unroll 8
  for (int i = 0; i < lanes; ++i) state[i] = _mm_xor_si128(Load(data + 16 * i), keys[kRounds]);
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

}  // namespace

bool CpuHasAesNi() {
  static const bool available = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_AES) && (edx & bit_SSE2);
  }();
  return available;
}

// The 32-bit Windows ABI promises only 4-byte stack alignment; the round keys
// kept on the stack need 16.
__attribute__((target("aes,sse2"), force_align_arg_pointer)) void DecryptCbcBlocksAesNi(
    const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data, int64_t blocks) {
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

bool CpuHasAesNi() { return false; }

void DecryptCbcBlocksAesNi(const TKeySchedule&, uint8_t*, uint8_t*, int64_t) {}

#endif

// SHA-256 compression with the SHA extensions.
//
// Only the functions marked with the target attribute use SHA, SSSE3 and
// SSE4.1, so the rest of the program still runs on CPUs without them;
// CpuHasShaNi decides. SHA256RNDS2 does two rounds on the state split as
// ABEF and CDGH (A in the highest word), taking W+K of those rounds from the
// low half of its third operand; SHA256MSG1 and SHA256MSG2 make the next four
// schedule words from the sixteen before them.
#include "crypto/Sha256Hardware.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

namespace {

__attribute__((target("sha,sse4.1"))) inline __m128i Load(const void* bytes) {
  return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}

__attribute__((target("sha,sse4.1"))) inline void Store(void* bytes, __m128i value) {
  _mm_storeu_si128(static_cast<__m128i*>(bytes), value);
}

// Four message words, read big-endian, in the lanes 0..3.
__attribute__((target("sha,sse4.1"))) inline __m128i LoadMessageWords(const uint8_t* bytes) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  return _mm_shuffle_epi8(Load(bytes), byteSwap);
}

// W[t..t+3] from the groups starting at t-16, t-12, t-8 and t-4.
__attribute__((target("sha,sse4.1"))) inline __m128i NextMessageWords(__m128i back16, __m128i back12, __m128i back8,
                                                                      __m128i back4) {
  const __m128i withSigma0 = _mm_sha256msg1_epu32(back16, back12);
  const __m128i back7 = _mm_alignr_epi8(back4, back8, 4);
  return _mm_sha256msg2_epu32(_mm_add_epi32(withSigma0, back7), back4);
}

// After two rounds the old ABEF is the new CDGH, so after four each register
// holds its own half again.
__attribute__((target("sha,sse4.1"))) inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i wordsPlusConstants) {
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wordsPlusConstants);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wordsPlusConstants, 0x0E));
}

__attribute__((target("sha,sse4.1"), always_inline)) inline void CompressBlock(__m128i& abef, __m128i& cdgh,
                                                                               const uint8_t* block) {
  const __m128i abefBefore = abef, cdghBefore = cdgh;
  // A ring of the last sixteen schedule words: group g lives in words[g % 4].
  __m128i words[4];
#pragma GCC unroll 16
  for (int group = 0; group < 16; ++group) {
    __m128i& current = words[group % 4];
    if (group < 4) {
      current = LoadMessageWords(block + 16 * group);
    } else {
      current = NextMessageWords(current, words[(group + 1) % 4], words[(group + 2) % 4], words[(group + 3) % 4]);
    }
    FourRounds(abef, cdgh, _mm_add_epi32(current, Load(&kSha256RoundConstants[4 * group])));
  }
  abef = _mm_add_epi32(abef, abefBefore);
  cdgh = _mm_add_epi32(cdgh, cdghBefore);
}

}  // namespace

// The 32-bit Windows ABI promises only 4-byte stack alignment; registers
// spilled to the stack need 16.
__attribute__((target("sha,sse4.1"), force_align_arg_pointer)) void CompressSha256BlocksShaNi(uint32_t state[8],
                                                                                              const uint8_t* data,
                                                                                              size_t blocks) {
  // a..h in memory are the lanes DCBA and HGFE; the rounds want ABEF and CDGH.
  const __m128i cdab = _mm_shuffle_epi32(Load(state), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(Load(state + 4), 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; blocks > 0; --blocks, data += 64) CompressBlock(abef, cdgh, data);
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  Store(state, _mm_blend_epi16(feba, dchg, 0xF0));
  Store(state + 4, _mm_alignr_epi8(dchg, feba, 8));
}

#else

void CompressSha256BlocksShaNi(uint32_t*, const uint8_t*, size_t) {}

#endif

#include "crypto/CpuFeatures.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>

#include <atomic>
#include <cstdint>

namespace {

struct TCpuidWords {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// False where the CPU does not know the leaf, which then reports nothing.
bool AskCpuid(unsigned leaf, TCpuidWords& words) {
  return __get_cpuid_count(leaf, 0, &words.eax, &words.ebx, &words.ecx, &words.edx);
}

uint64_t EnabledRegisterState() {
  uint32_t low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return uint64_t{high} << 32 | low;
}

bool DetectAesNi() {
  TCpuidWords basic;
  return AskCpuid(1, basic) && (basic.ecx & bit_AES) && (basic.edx & bit_SSE2);
}

// VAES on 256-bit registers needs AVX2 and a system that saves the YMM
// registers (XCR0 bits 1 and 2).
bool DetectVaes() {
  TCpuidWords basic, extended;
  if (!AskCpuid(1, basic)) return false;
  if (!(basic.ecx & bit_OSXSAVE) || !(basic.ecx & bit_AVX) || (EnabledRegisterState() & 6) != 6) return false;
  return AskCpuid(7, extended) && (extended.ebx & bit_AVX2) && (extended.ecx & bit_VAES);
}

bool DetectShaNi() {
  TCpuidWords basic, extended;
  return AskCpuid(1, basic) && (basic.ecx & bit_SSSE3) && (basic.ecx & bit_SSE4_1) && AskCpuid(7, extended) &&
         (extended.ebx & bit_SHA);
}

// -1 until first asked. An atomic rather than a function-local static, whose
// guard would bring lock code into the stub for one CPUID answer.
bool Cached(std::atomic<int>& answer, bool (*detect)()) {
  int known = answer.load(std::memory_order_relaxed);
  if (known < 0) {
    known = detect() ? 1 : 0;
    answer.store(known, std::memory_order_relaxed);
  }
  return known == 1;
}

std::atomic<int> gHasAesNi{-1};
std::atomic<int> gHasVaes{-1};
std::atomic<int> gHasShaNi{-1};

}  // namespace

bool CpuHasAesNi() { return Cached(gHasAesNi, DetectAesNi); }

bool CpuHasVaes() { return Cached(gHasVaes, DetectVaes); }

bool CpuHasShaNi() { return Cached(gHasShaNi, DetectShaNi); }

#else

bool CpuHasAesNi() { return false; }
bool CpuHasVaes() { return false; }
bool CpuHasShaNi() { return false; }

#endif

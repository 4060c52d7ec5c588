// The compressors behind TSha256 and the switch between them. Internal to the
// crypto layer: the program never chooses, the tests and benchmarks do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/CpuFeatures.h"

// Plain: portable C++, on every CPU. Hardware: the SHA extensions, used by
// default where CpuHasShaNi().
enum class Sha256Path { Plain, Hardware };
// Plain forces the portable code; Hardware returns to the default, which stays
// Plain on a CPU without the SHA extensions.
void SetSha256Path(Sha256Path path);
Sha256Path ActiveSha256Path();

// FIPS 180-4, 4.2.2; both compressors read them.
extern const uint32_t kSha256RoundConstants[64];

// `blocks` whole 64-byte blocks at `data` into `state` (a..h); call only when
// CpuHasShaNi().
void CompressSha256BlocksShaNi(uint32_t state[8], const uint8_t* data, size_t blocks);

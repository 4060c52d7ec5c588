/*
 * Fills a buffer with random bytes from the system's preferred generator, stopping with false at
 * the first failure.
 */
#include "platform/Random.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

namespace platform {

bool FillRandom(void* buffer, size_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // BCryptGenRandom takes a ULONG count, so work goes in pieces of at most 1 MiB: 3 MiB plus 5
    // bytes takes four calls.
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(count, 1u << 20));
    if (BCryptGenRandom(nullptr, bytes, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

}  // namespace platform

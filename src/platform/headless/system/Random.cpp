/*
 * Fills a buffer from the kernel's getrandom, retrying after a signal and continuing after short
 * reads until every requested byte is written.
 */
#include "platform/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace platform {

bool FillRandom(void* buffer, size_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t got = getrandom(bytes, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace platform

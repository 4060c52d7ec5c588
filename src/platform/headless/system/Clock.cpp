/*
 * Milliseconds on the steady clock, cut to 32 bits so the count wraps; only differences between
 * readings carry meaning.
 */
#include "platform/Overrides.h"

#include <chrono>

namespace platform {

uint32_t SystemMilliseconds() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

}  // namespace platform

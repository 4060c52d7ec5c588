#include "platform/Clock.h"

#include <chrono>

namespace platform {

namespace {

uint32_t (*clockOverride)() = nullptr;

}  // namespace

uint32_t Milliseconds() {
  if (clockOverride != nullptr) return clockOverride();
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

void OverrideClock(uint32_t (*clock)()) { clockOverride = clock; }

}  // namespace platform

#include "platform/Clock.h"

#include <windows.h>

namespace platform {

namespace {

uint32_t (*clockOverride)() = nullptr;

}  // namespace

uint32_t Milliseconds() { return clockOverride != nullptr ? clockOverride() : GetTickCount(); }

void OverrideClock(uint32_t (*clock)()) { clockOverride = clock; }

}  // namespace platform

// A millisecond clock, for work that must let the window's messages through
// every so often however long it takes.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since some fixed moment (GetTickCount). Only differences mean
// anything; taken in unsigned arithmetic they stay right when the count wraps.
uint32_t Milliseconds();
// A clock of a test's own in place of the system's; nullptr gives it back.
void OverrideClock(uint32_t (*clock)());

}  // namespace platform

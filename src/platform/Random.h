// The system's cryptographically secure random source.
#pragma once

#include <cstddef>

namespace platform {

// Fills `count` bytes; false when the system could not give them.
bool FillRandom(void* buffer, size_t count);

}  // namespace platform

/*
 * Milliseconds from GetTickCount, which wraps after about 49.7 days.
 */
#include "platform/Overrides.h"

#include <windows.h>

namespace platform {

uint32_t SystemMilliseconds() { return GetTickCount(); }

}  // namespace platform

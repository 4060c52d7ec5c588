// The largest single allocation of the process, and the most it held at once,
// seen through the sanitizer's allocation hooks: how a test shows that a
// length read from an archive is refused before anything of that size is
// allocated, and what a reader keeps per entry.
#pragma once

#include <cstddef>

// False in a build without the sanitizer's hooks; a test that needs them skips
// there, saying so.
bool WatchAllocations();
// Starts counting afresh.
void ForgetAllocations();
size_t LargestAllocation();
// The most bytes held at once since ForgetAllocations, counted from what was
// held then.
size_t PeakHeldBytes();

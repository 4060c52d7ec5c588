// A cap on the process's nothrow allocations, the way the key derivation asks
// for its memory: above it they fail as where the system has no more to give,
// so that a test shows that outcome without exhausting the machine.
#pragma once

#include <cstddef>

// Nothrow allocations larger than `bytes` fail while this lives.
class NoThrowAllocationCap {
 public:
  explicit NoThrowAllocationCap(size_t bytes);
  ~NoThrowAllocationCap();
  NoThrowAllocationCap(const NoThrowAllocationCap&) = delete;
  NoThrowAllocationCap& operator=(const NoThrowAllocationCap&) = delete;
};

#include "support/AllocationCap_native.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace {

std::atomic<size_t> cap{SIZE_MAX};

}  // namespace

NoThrowAllocationCap::NoThrowAllocationCap(size_t bytes) { cap = bytes; }

NoThrowAllocationCap::~NoThrowAllocationCap() { cap = SIZE_MAX; }

// The replaceable nothrow forms, over the throwing ones as the library's own
// are, so that the usual delete (and the sanitizer's check of it) matches.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (size > cap) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  if (size > cap) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

#include "support/AllocationWatch_native.h"

#include <atomic>

// Present only in sanitized builds.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                                                  size_t),
                                                                               void (*freeHook)(const volatile void*));
extern "C" __attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {

std::atomic<size_t> largest{0};
// Held since the process started; the peak counts from `heldAtForget`.
std::atomic<size_t> held{0}, peak{0}, heldAtForget{0};

void RaiseTo(std::atomic<size_t>& most, size_t value) {
  size_t seen = most.load();
  while (value > seen && !most.compare_exchange_weak(seen, value)) {
  }
}

void NoteAllocation(const volatile void*, size_t size) {
  RaiseTo(largest, size);
  RaiseTo(peak, held += size);
}

// The hook runs before the block is freed, while its size can still be asked.
void NoteFree(const volatile void* p) {
  if (p != nullptr && __sanitizer_get_allocated_size) held -= __sanitizer_get_allocated_size(p);
}

}  // namespace

bool WatchAllocations() {
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
  return installed;
}

void ForgetAllocations() {
  largest = 0;
  heldAtForget = held.load();
  peak = held.load();
}

size_t LargestAllocation() { return largest.load(); }

size_t PeakHeldBytes() { return peak.load() - heldAtForget.load(); }

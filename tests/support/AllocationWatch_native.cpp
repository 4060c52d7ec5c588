#include "support/AllocationWatch_native.h"

#include <atomic>

// Present only in sanitized builds.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));

namespace {

std::atomic<size_t> largest{0};

void NoteAllocation(const volatile void*, size_t size) {
  size_t seen = largest.load();
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
}

void NoteFree(const volatile void*) {}

}  // namespace

bool WatchAllocations() {
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
  return installed;
}

void ForgetAllocations() { largest = 0; }

size_t LargestAllocation() { return largest.load(); }

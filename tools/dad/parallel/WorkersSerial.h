// Workers.h's primitives where the runtime has no threads (the 32-bit
// Windows build takes the compiler's win32 thread model, which the stub's size
// needs and whose runtime has no std::thread, std::async or std::future): all
// work runs at once on the calling thread. Nothing else runs meanwhile, so
// there is nothing to lock and nothing a wait could wait for.
#pragma once

#include <chrono>
#include <utility>

namespace dad {

constexpr bool kWorkersHaveThreads = false;

class WorkerMutex {
 public:
  void lock() {}
  void unlock() {}
};

class WorkerCondition {
 public:
  template <typename Lock, typename Ready>
  void wait(Lock&, Ready&&) {}
  template <typename Lock, typename Ready>
  bool wait_for(Lock&, std::chrono::milliseconds, Ready&& ready) {
    return ready();
  }
  void notify_all() {}
};

// Runs `work` at once; there is nothing to join afterwards.
class WorkerThread {
 public:
  WorkerThread() = default;
  template <typename Work>
  explicit WorkerThread(Work&& work) {
    work();
  }
  bool joinable() const { return false; }
  void join() {}
};

inline int DefaultWorkerCount() { return 1; }

// `waiting` is never called: `work` is done before anything could wait.
template <typename Work, typename Waiting>
auto WorkWhileWaiting(Work&& work, Waiting&&, std::chrono::milliseconds) -> decltype(work()) {
  return std::forward<Work>(work)();
}

}  // namespace dad

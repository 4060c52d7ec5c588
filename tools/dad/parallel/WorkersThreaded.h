// Workers.h's primitives where the runtime has threads (OMBRIX_HAVE_THREADS):
// the standard library's.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace dad {

constexpr bool kWorkersHaveThreads = true;

using WorkerMutex = std::mutex;
using WorkerCondition = std::condition_variable;
using WorkerThread = std::thread;

// How many workers extract and test run unless -j says: one per core, and two
// on one core, so that a body is read and written while it inflates.
inline int DefaultWorkerCount() { return static_cast<int>(std::max(2u, std::thread::hardware_concurrency())); }

// Runs `work` on a thread of its own and calls `waiting` every `period` until
// it is done; returns what `work` returns and throws what it throws.
template <typename Work, typename Waiting>
auto WorkWhileWaiting(Work&& work, Waiting&& waiting, std::chrono::milliseconds period) -> decltype(work()) {
  auto done = std::async(std::launch::async, std::forward<Work>(work));
  while (done.wait_for(period) != std::future_status::ready) waiting();
  return done.get();
}

}  // namespace dad

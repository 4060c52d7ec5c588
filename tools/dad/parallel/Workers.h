// Work on threads of their own, where the runtime has threads. Anything in
// dad that wants a thread goes through here, so that this is the one place
// that knows. The build says whether there are threads (OMBRIX_HAVE_THREADS,
// cmake/DadWorkers.cmake) and this header takes the primitives that fit:
// WorkersThreaded.h (the standard library's) or WorkersSerial.h (stand-ins
// that run all work at once on the calling thread), each with
// kWorkersHaveThreads, DefaultWorkerCount and WorkWhileWaiting. The classes
// below are written once, over either.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#if !defined(OMBRIX_HAVE_THREADS)
#error "OMBRIX_HAVE_THREADS is set by the build (cmake/DadWorkers.cmake)"
#elif OMBRIX_HAVE_THREADS
#include "dad/parallel/WorkersThreaded.h"
#else
#include "dad/parallel/WorkersSerial.h"
#endif

namespace dad {

// What one worker set for itself, for a callback that gets no context (the
// extractor's progress procedures are plain function pointers).
template <typename T>
T*& CurrentWorker() {
  static thread_local T* value = nullptr;
  return value;
}

// A lock that workers share; without threads there is nothing to lock.
class WorkerLock {
 public:
  template <typename Work>
  auto Under(Work&& work) -> decltype(work()) {
    std::lock_guard<WorkerMutex> hold(mutex_);
    return work();
  }

 private:
  WorkerMutex mutex_;
};

// Which tasks of a run have finished, for a task that may start only after
// some earlier ones. RunTasks hands tasks out in order, so the earliest task
// not finished never waits: a run cannot lock itself up.
class FinishedTasks {
 public:
  explicit FinishedTasks(size_t count) : finished_(count, 0) {}

  void Finish(size_t task) {
    {
      std::lock_guard<WorkerMutex> hold(mutex_);
      finished_[task] = 1;
    }
    changed_.notify_all();
  }

  // Returns once every task in `tasks` has finished.
  void AwaitAll(const std::vector<size_t>& tasks) {
    std::unique_lock<WorkerMutex> hold(mutex_);
    changed_.wait(hold, [&] {
      return std::all_of(tasks.begin(), tasks.end(), [&](size_t task) { return finished_[task] != 0; });
    });
  }

 private:
  std::vector<char> finished_;
  WorkerMutex mutex_;
  WorkerCondition changed_;
};

// Runs task(worker, i) for i = 0 .. count-1 on `workers` threads (worker is
// 0 .. workers-1), which take the tasks in order; meanwhile the caller's thread
// calls waiting() every `period`, also while a single task runs (one large
// entry's progress). Tasks must not throw. With one worker, or without
// threads, the tasks run in order on the caller's thread as worker 0,
// waiting() after each.
template <typename Task, typename Waiting>
void RunTasks(size_t count, int workers, Task&& task, Waiting&& waiting, std::chrono::milliseconds period) {
  if (kWorkersHaveThreads && workers > 1 && count > 0) {
    const int started = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), count));
    std::atomic<size_t> next{0};
    WorkerMutex mutex;
    WorkerCondition ended;
    int running = started;
    std::vector<WorkerThread> threads;
    for (int worker = 0; worker < started; ++worker) {
      threads.emplace_back([&, worker] {
        for (size_t i; (i = next++) < count;) task(worker, i);
        {
          std::lock_guard<WorkerMutex> hold(mutex);
          --running;
        }
        ended.notify_all();
      });
    }
    {
      std::unique_lock<WorkerMutex> hold(mutex);
      while (!ended.wait_for(hold, period, [&] { return running == 0; })) {
        hold.unlock();
        waiting();
        hold.lock();
      }
    }
    for (WorkerThread& thread : threads) thread.join();
    waiting();
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    task(0, i);
    waiting();
  }
}

// Pieces handed from one thread to another, at most `depth` of them on the
// way: a giver that runs ahead waits. Without threads nothing waits (and
// nothing should hand over more than it takes back at once).
template <typename Piece>
class HandOverQueue {
 public:
  explicit HandOverQueue(size_t depth) : depth_(depth) {}

  // False, and the piece is dropped, once the taker has stopped.
  bool Put(Piece&& piece) {
    std::unique_lock<WorkerMutex> hold(mutex_);
    changed_.wait(hold, [&] { return stopped_ || pieces_.size() < depth_; });
    if (stopped_) return false;
    pieces_.push_back(std::move(piece));
    changed_.notify_all();
    return true;
  }

  // The next piece; false once the giver has ended and all were taken, or
  // the taker has stopped.
  bool Take(Piece& piece) {
    std::unique_lock<WorkerMutex> hold(mutex_);
    changed_.wait(hold, [&] { return stopped_ || ended_ || !pieces_.empty(); });
    if (stopped_ || pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
    changed_.notify_all();
    return true;
  }

  // A piece if one is waiting, without waiting for one.
  bool TryTake(Piece& piece) {
    std::lock_guard<WorkerMutex> hold(mutex_);
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
    return true;
  }

  // The giver: no more pieces come.
  void End() { Mark(ended_); }
  // The taker: it wants no more; what waits is dropped.
  void Stop() { Mark(stopped_); }

 private:
  void Mark(bool& flag) {
    {
      std::lock_guard<WorkerMutex> hold(mutex_);
      flag = true;
    }
    changed_.notify_all();
  }

  const size_t depth_;
  std::deque<Piece> pieces_;
  bool ended_ = false, stopped_ = false;
  WorkerMutex mutex_;
  WorkerCondition changed_;
};

// `work` on a thread of its own, joined at the latest when this goes.
// Without threads `work` runs at once, on the caller's thread.
class StageThread {
 public:
  explicit StageThread(std::function<void()> work) { thread_ = WorkerThread(std::move(work)); }
  ~StageThread() { Join(); }
  StageThread(const StageThread&) = delete;
  StageThread& operator=(const StageThread&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  WorkerThread thread_;
};

}  // namespace dad

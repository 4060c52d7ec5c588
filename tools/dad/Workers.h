// Work on a thread of its own, where the runtime has threads. The 32-bit
// Windows build takes the compiler's win32 thread model (the stub's size needs
// it), whose runtime has no std::thread, std::async or std::future (GCC 12):
// there the work runs on the calling thread. Anything in dad that wants a
// thread goes through here, so that this is the one place that knows.
#pragma once

#include <chrono>  // first: it brings the library's configuration, which says whether it has threads
#include <utility>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#ifdef _GLIBCXX_HAS_GTHREADS
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#endif

namespace dad {

#ifdef _GLIBCXX_HAS_GTHREADS
constexpr bool kWorkersHaveThreads = true;
#else
constexpr bool kWorkersHaveThreads = false;
#endif

// Runs `work` on a thread of its own and calls `waiting` every `period` until
// it is done; returns what `work` returns and throws what it throws. Without
// threads `work` runs on the caller's thread, and `waiting` is never called.
template <typename Work, typename Waiting>
auto WorkWhileWaiting(Work&& work, Waiting&& waiting, std::chrono::milliseconds period) -> decltype(work()) {
#ifdef _GLIBCXX_HAS_GTHREADS
  auto done = std::async(std::launch::async, std::forward<Work>(work));
  while (done.wait_for(period) != std::future_status::ready) waiting();
  return done.get();
#else
  (void)waiting;
  (void)period;
  return work();
#endif
}

// --- Workers that take tasks, and pieces handed from thread to thread -------

// How many workers extract and test run unless -j says: one per core, and two
// on one core, so that a body is read and written while it inflates; one
// without threads.
inline int DefaultWorkerCount() {
#ifdef _GLIBCXX_HAS_GTHREADS
  return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
#else
  return 1;
#endif
}

// What one worker set for itself, for a callback that gets no context (the
// extractor's progress procedures are plain function pointers).
template <typename T>
T*& ThisWorkers() {
  static thread_local T* value = nullptr;
  return value;
}

// A lock that workers share; without threads there is nothing to lock.
class WorkerLock {
 public:
  template <typename Work>
  auto Under(Work&& work) -> decltype(work()) {
#ifdef _GLIBCXX_HAS_GTHREADS
    std::lock_guard<std::mutex> hold(mutex_);
#endif
    return work();
  }

 private:
#ifdef _GLIBCXX_HAS_GTHREADS
  std::mutex mutex_;
#endif
};

// Which tasks of a run have finished, for a task that may start only after
// some earlier ones. RunTasks hands tasks out in order, so the earliest task
// not finished never waits: a run cannot lock itself up.
class TaskBoard {
 public:
  explicit TaskBoard(size_t count) : finished_(count, 0) {}

  void Finish(size_t task) {
#ifdef _GLIBCXX_HAS_GTHREADS
    {
      std::lock_guard<std::mutex> hold(mutex_);
      finished_[task] = 1;
    }
    changed_.notify_all();
#else
    finished_[task] = 1;
#endif
  }

  // Returns once every task in `tasks` has finished.
  void AwaitAll(const std::vector<size_t>& tasks) {
#ifdef _GLIBCXX_HAS_GTHREADS
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] {
      return std::all_of(tasks.begin(), tasks.end(), [&](size_t task) { return finished_[task] != 0; });
    });
#else
    (void)tasks;  // in order on one thread: they are done
#endif
  }

 private:
  std::vector<char> finished_;
#ifdef _GLIBCXX_HAS_GTHREADS
  std::mutex mutex_;
  std::condition_variable changed_;
#endif
};

// Runs task(worker, i) for i = 0 .. count-1 on `workers` threads (worker is
// 0 .. workers-1), which take the tasks in order; meanwhile the caller's thread
// calls waiting() every `period`, also while a single task runs (one large
// entry's progress). Tasks must not throw. With one worker, or without
// threads, the tasks run in order on the caller's thread as worker 0,
// waiting() after each.
template <typename Task, typename Waiting>
void RunTasks(size_t count, int workers, Task&& task, Waiting&& waiting, std::chrono::milliseconds period) {
#ifdef _GLIBCXX_HAS_GTHREADS
  if (workers > 1 && count > 0) {
    const int started = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), count));
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable ended;
    int running = started;
    std::vector<std::thread> threads;
    for (int worker = 0; worker < started; ++worker) {
      threads.emplace_back([&, worker] {
        for (size_t i; (i = next++) < count;) task(worker, i);
        {
          std::lock_guard<std::mutex> hold(mutex);
          --running;
        }
        ended.notify_all();
      });
    }
    {
      std::unique_lock<std::mutex> hold(mutex);
      while (!ended.wait_for(hold, period, [&] { return running == 0; })) {
        hold.unlock();
        waiting();
        hold.lock();
      }
    }
    for (std::thread& thread : threads) thread.join();
    waiting();
    return;
  }
#else
  (void)workers;
  (void)period;
#endif
  for (size_t i = 0; i < count; ++i) {
    task(0, i);
    waiting();
  }
}

// Pieces handed from one thread to another, at most `depth` of them on the
// way: a giver that runs ahead waits. Without threads nothing waits (and
// nothing should hand over more than it takes back at once).
template <typename Piece>
class HandOver {
 public:
  explicit HandOver(size_t depth) : depth_(depth) {}

  // False, and the piece is dropped, once the taker has stopped.
  bool Put(Piece&& piece) {
#ifdef _GLIBCXX_HAS_GTHREADS
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return stopped_ || pieces_.size() < depth_; });
#endif
    if (stopped_) return false;
    pieces_.push_back(std::move(piece));
#ifdef _GLIBCXX_HAS_GTHREADS
    changed_.notify_all();
#endif
    return true;
  }

  // The next piece; false once the giver has ended and all were taken, or
  // the taker has stopped.
  bool Take(Piece& piece) {
#ifdef _GLIBCXX_HAS_GTHREADS
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return stopped_ || ended_ || !pieces_.empty(); });
#endif
    if (stopped_ || pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
#ifdef _GLIBCXX_HAS_GTHREADS
    changed_.notify_all();
#endif
    return true;
  }

  // A piece if one is waiting, without waiting for one.
  bool TryTake(Piece& piece) {
#ifdef _GLIBCXX_HAS_GTHREADS
    std::lock_guard<std::mutex> hold(mutex_);
#endif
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
#ifdef _GLIBCXX_HAS_GTHREADS
    {
      std::lock_guard<std::mutex> hold(mutex_);
      flag = true;
    }
    changed_.notify_all();
#else
    flag = true;
#endif
  }

  const size_t depth_;
  std::deque<Piece> pieces_;
  bool ended_ = false, stopped_ = false;
#ifdef _GLIBCXX_HAS_GTHREADS
  std::mutex mutex_;
  std::condition_variable changed_;
#endif
};

// `work` on a thread of its own, joined at the latest when this goes.
// Without threads `work` runs at once, on the caller's thread.
class Companion {
 public:
  explicit Companion(std::function<void()> work) {
#ifdef _GLIBCXX_HAS_GTHREADS
    thread_ = std::thread(std::move(work));
#else
    work();
#endif
  }
  ~Companion() { Join(); }
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;

  void Join() {
#ifdef _GLIBCXX_HAS_GTHREADS
    if (thread_.joinable()) thread_.join();
#endif
  }

 private:
#ifdef _GLIBCXX_HAS_GTHREADS
  std::thread thread_;
#endif
};

}  // namespace dad

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace barn {

// A few worker threads that run tasks after a delay, earliest first (in posting order when due
// together). The simulated ad network delivers its events on them, as a real network's client
// does on threads of its own. Tasks still waiting when the threads stop are dropped. In the
// browser build no thread is started and runDue() delivers the tasks instead.
class DelayedTaskThreads {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  explicit DelayedTaskThreads(int threadCount);
  ~DelayedTaskThreads();
  DelayedTaskThreads(const DelayedTaskThreads&) = delete;
  DelayedTaskThreads& operator=(const DelayedTaskThreads&) = delete;

  void post(Clock::duration delay, Task task);
  // Waits until no task is waiting or running, at most `timeout`; true when that happened.
  bool waitUntilIdle(Clock::duration timeout);
  // Stops the threads after the tasks running now; idempotent.
  void stop();
  // The browser build has no worker threads (a page without cross-origin isolation cannot share
  // memory with workers): there the tasks wait until the frame loop runs the due ones here. With
  // threads this does nothing.
  void runDue();

 private:
  struct Entry {
    Clock::time_point due;
    uint64_t order;
    Task task;
  };
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<Entry> waiting_;  // a heap on (due, order)
  uint64_t nextOrder_ = 0;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace barn

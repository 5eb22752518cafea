/*
 * Runs posted tasks once their delay is over, from a heap with the earliest task in front. Workers
 * sleep until the front task is due, take it under the mutex and run it with the mutex released,
 * so a task may post others. Without workers, runDue does the same on the caller's thread.
 */
#include "platform/ads/DelayedTaskThreads.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace barn {

namespace {

// std::push_heap keeps the greatest first: "greater" puts the earliest entry there.
struct Later {
  template <class Entry>
  bool operator()(const Entry& a, const Entry& b) const {
    // For equal times the posting number decides: of orders 4 and 5, 5 counts as later, so 4 runs
    // first.
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
};

// A failing task is logged; the others still run.
void runLogged(const DelayedTaskThreads::Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    log().errorf("An ad network task failed: {}", e.what());
  } catch (...) {
    log().error("An ad network task failed");
  }
}

}  // namespace

#ifdef __EMSCRIPTEN__
DelayedTaskThreads::DelayedTaskThreads(int) {}
#else
DelayedTaskThreads::DelayedTaskThreads(int threadCount) {
  for (int i = 0; i < std::max(1, threadCount); ++i) threads_.emplace_back([this] { work(); });
}
#endif

DelayedTaskThreads::~DelayedTaskThreads() {
  stop();
}

void DelayedTaskThreads::stop() {
  std::vector<Entry> dropped;  // destroyed outside the lock: a task may own things that post
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker cannot check the flag, miss the wake-up and then sleep on.
    stopping_ = true;
    dropped.swap(waiting_);
  }
  wake_.notify_all();
  // A task may itself call stop; its thread cannot join itself and is passed over.
  for (std::thread& thread : threads_)
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  idle_.notify_all();
}

void DelayedTaskThreads::post(Clock::duration delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    waiting_.push_back({Clock::now() + delay, nextOrder_++, std::move(task)});
    std::push_heap(waiting_.begin(), waiting_.end(), Later{});
  }
  wake_.notify_one();
}

bool DelayedTaskThreads::waitUntilIdle(Clock::duration timeout) {
  std::unique_lock lock(mutex_);
  // Stopping also ends the wait, so nobody sits out the timeout.
  return idle_.wait_for(lock, timeout, [this] { return stopping_ || (waiting_.empty() && running_ == 0); });
}

void DelayedTaskThreads::runDue() {
  if (!threads_.empty()) return;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || waiting_.empty() || Clock::now() < waiting_.front().due) return;
      std::pop_heap(waiting_.begin(), waiting_.end(), Later{});
      task = std::move(waiting_.back().task);
      waiting_.pop_back();
    }
    runLogged(task);
  }
}

void DelayedTaskThreads::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (waiting_.empty()) {
      wake_.wait(lock);
      continue;
    }
    Clock::time_point due = waiting_.front().due;
    if (Clock::now() < due) {
      // A newly posted task may be due sooner, so after any wake-up the loop looks at the front
      // again.
      wake_.wait_until(lock, due);
      continue;
    }
    std::pop_heap(waiting_.begin(), waiting_.end(), Later{});
    Task task = std::move(waiting_.back().task);
    waiting_.pop_back();
    // Counted before the mutex is released; otherwise an empty heap would look idle while this
    // task runs.
    ++running_;
    lock.unlock();
    runLogged(task);
    task = nullptr;  // whatever it held goes before the task counts as done
    lock.lock();
    --running_;
    if (waiting_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace barn
